#pragma once
// The graph types a chart template may name, each with the Russian label the
// chart settings dialog shows in its place.
#include <string>
#include <vector>

class VGraphTypeTable {
public:
    VGraphTypeTable();

    // The code at the first label equal to the text; "" when none is.
    const std::wstring& GetCode(const std::wstring& label) const;
    // The label at the first code equal to the text; "" when none is.
    const std::wstring& GetLabel(const std::wstring& code) const;

    const std::vector<std::wstring>& GetCodes() const { return codes_; }
    const std::vector<std::wstring>& GetLabels() const { return labels_; }

private:
    std::vector<std::wstring> codes_;
    std::vector<std::wstring> labels_;
    std::wstring default_;
};

// The one table of the program, built before the program's entry runs.
const VGraphTypeTable& GetGraphTypeTable();
