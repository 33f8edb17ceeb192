#include "baselib/options.h"

#include <boost/algorithm/string/replace.hpp>
#include <fstream>
#include <sstream>

#include "baselib/log.h"
#include "baselib/text.h"

void VOptions::AddOption(const VOptionRecord& record) {
    index_[record.GetKeyHash()] = options_.size();
    options_.push_back(record);
}

void VOptions::AddGroup(const std::wstring& group) { groups_.push_back(group); }

void VOptions::AddRows(std::span<const VOptionRow> rows) {
    const wchar_t* group = nullptr;
    for (const VOptionRow& row : rows) {
        if (!group || std::wstring_view(group) != row.group) AddGroup(group = row.group);
        AddOption(row.choices ? VOptionRecord(row.type, row.key, row.defaultValue, row.group, row.label, row.choices)
                              : VOptionRecord(row.type, row.key, row.defaultValue, row.group, row.label));
    }
}

VOptionRecord& VOptions::GetOptionAt(size_t index) {
    if (index >= options_.size()) throw V_OUT_OF_BOUNDS();
    return options_[index];
}

const VOptionRecord& VOptions::GetOptionAt(size_t index) const {
    if (index >= options_.size()) throw V_OUT_OF_BOUNDS();
    return options_[index];
}

const std::wstring& VOptions::GetGroup(size_t index) const {
    if (index >= groups_.size()) throw V_OUT_OF_BOUNDS();
    return groups_[index];
}

VOptionRecord& VOptions::GetOption(const std::wstring& key) {
    return const_cast<VOptionRecord&>(static_cast<const VOptions*>(this)->GetOption(key));
}

const VOptionRecord& VOptions::GetOption(const std::wstring& key) const {
    auto it = index_.find(HashFNV1a(key));
    if (it == index_.end()) {
        std::string text = "Переменная %1% отсутствует в списке.";
        boost::replace_first(text, "%1%", WStringToString(key));
        throw V_RUNTIME_ERROR(text);
    }
    return options_[it->second];
}

VOptionRecord& VOptions::GetOptionByHash(uint64_t keyHash) {
    return const_cast<VOptionRecord&>(static_cast<const VOptions*>(this)->GetOptionByHash(keyHash));
}

const VOptionRecord& VOptions::GetOptionByHash(uint64_t keyHash) const {
    auto it = index_.find(keyHash);
    if (it == index_.end()) throw V_RUNTIME_ERROR(std::string("Переменная отсутствует в списке."));
    return options_[it->second];
}

void VOptions::Open(const std::wstring& path) {
    path_ = path;
    Load(path);
}

void VOptions::Load(const std::wstring& path) {
    std::ifstream file(WStringToString(path), std::ios::binary);
    if (!file.is_open()) {
        std::wstring text = L"Не удалось открыть файл конфигурации %1%.";
        boost::replace_first(text, L"%1%", path);
        VLogStream(4) << text;
        return;
    }
    Read(file);
}

namespace {
// One line without its line end; a trailing CR (Windows line end) is dropped.
bool ReadLine(std::istream& is, std::string& line) {
    if (!std::getline(is, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}
}  // namespace

void VOptions::Read(std::istream& is) {
    std::string line;
    while (ReadLine(is, line)) {  // the first line of a pair says nothing
        if (!ReadLine(is, line)) break;
        size_t pos = line.find('=');
        std::string keyBytes = pos == std::string::npos ? line : line.substr(0, pos);
        std::string valueBytes = pos == std::string::npos ? line : line.substr(pos + 1);
        std::wstring key, value;
        try {
            key = StringToWStringAuto(keyBytes);
            value = StringToWStringAuto(valueBytes);
        } catch (const std::exception&) {
            continue;  // bytes that no code page gives: the pair is skipped like an unknown key
        }
        auto it = index_.find(HashFNV1a(key));
        if (it != index_.end()) options_[it->second].SetValue(value);
    }
}

bool VOptions::LoadFromDataFile(const std::string& blockBytes) {
    try {
        std::istringstream stream(blockBytes);
        Read(stream);
        loadStatus_.clear();
        return true;
    } catch (const std::exception& e) {
        loadStatus_ = StringToWString(e.what());
    } catch (...) {
        loadStatus_ = L"Unknown error";
    }
    return false;
}

void VOptions::WriteFile(const std::wstring& path) const {
    std::string failure = "Не удалось записать файл конфигурации %1%";
    boost::replace_first(failure, "%1%", WStringToString(path));
    std::ofstream file(WStringToString(path), std::ios::binary | std::ios::trunc);
    if (!file.is_open()) throw V_RUNTIME_ERROR(failure);
    for (const auto& option : options_) option.Write(file);
    file.close();
    if (file.fail()) throw V_RUNTIME_ERROR(failure);
}

void VOptions::Save() const {
    if (!path_.empty()) WriteFile(path_);
}

void VOptions::ResetToDefaults() {
    for (auto& option : options_) option.ResetToDefault();
}

void VOptions::ResetLoadStatus() { loadStatus_ = L"Загрузка не производилась"; }

void VOptions::WriteOwnFileNoThrow() const noexcept {
    if (path_.empty()) return;
    try {
        WriteFile(path_);
    } catch (const std::exception& e) {
        try {
            VLogStream(1) << e.what();
        } catch (...) {
        }
    } catch (...) {
    }
}

std::string FormatNotInitialized(const char* className, const char* source, int line) {
    std::string text = "Object %1% is not initialaized.";
    boost::replace_first(text, "%1%", className);
    return FormatErrorText(text, source, line);
}
