#pragma once
// A passport database made by the creation scripts with a small railway in
// it, shared by the railway trees' suites (made once, detached at the end of
// the run), and a frame to put a tree in.
//
// Roads "10" Октябрьская and "9'" Северная. Distances of road 10: "1" ПЧ
// Бологое, "2" ИЧ Тверь, "3" ПЧ Пустая (no sections); of road 9': "5'" ПЧ
// Ап'остроф. Direction "24601" (main ways) with ways "1", "2" and "10";
// direction "77" (type 2, a park) with way "П'1". Distance-section periods:
// way 1 2000-01-01..2010-01-01 (90 km - 300 km, distance 1) and
// 2010-01-01..9999-12-31 (100 km - 150 km 500 m distance 1, 150 km 500 m -
// 200 km distance 2); way 2 from 1970 (120 km - 130 km 250 m, distance 1);
// way 10 from 1970 (5 km - 6 km, distance 5'); way П'1 from 1970 (1 km -
// 2 km, distance 1). Stations "S1" with parks "Парк А" (ways "1п", "2п") and
// "Парк Б" (none), "S'2" with park "П'арк" (way "3'"). One ride "ride1" on
// way 1 from 120000 to 130000 m on 2024-05-01.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <memory>
#include <string>

#include "common/dbfixture.h"
#include "uilib/ui_test_support.h"

class RailwayTrees : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite() { database_.reset(); }
    void SetUp() override;
    void TearDown() override;

    // A tree on the connection in the test's frame (a panel between them),
    // with a root item.
    template <class Tree>
    Tree* MakeTree(std::shared_ptr<VIBDatabase> database = database_) {
        auto* tree = new Tree(panel_, wxID_ANY, std::move(database));
        tree->SetSize(panel_->GetClientSize());
        tree->AddRoot(L"root");
        return tree;
    }

    static std::shared_ptr<VIBDatabase> database_;
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
};
