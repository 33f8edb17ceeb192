// The settings dialog over an option set in a temporary folder: what cancel,
// apply, save, defaults, import and export do to the working copy, the live
// set and its file; the properties of every option type; the refusals.
#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>

#include <boost/filesystem.hpp>
#include <functional>

#include "baselib/detectoptions.h"
#include "baselib/systemoptions.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/optionsdialog.h"
#include "uilib/dialogs/optionsgrid.h"
#include "uilib/ui_test_support.h"

namespace {

using testing_support::ReadBytes;
using ui_testing::ModalAnswers;

// The event is processed before this returns, so the button's handler, with any box it opens, has
// finished by then. Answers for those boxes must be queued beforehand.
void PressOn(VOptionsDialog* dialog, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog->FindWindow(id));
    dialog->GetEventHandler()->ProcessEvent(click);
}

// What a user types or picks; for a choice list the choice's text.
void Set(VOptionsDialog* dialog, const char* key, const wchar_t* text) {
    // The property is found by its name, which is the option's key.
    dialog->GetGrid()->SetPropertyValueString(wxString(key), wxString(text));
}

// Gives the displayed text, so a choice list yields the chosen text and not its index.
std::wstring Shown(VOptionsDialog* dialog, const char* key) {
    return dialog->GetGrid()->GetPropertyValueAsString(wxString(key)).ToStdWstring();
}

// A grid without categories also gives false, so a grid that was never filled cannot pass as
// collapsed.
bool AllCollapsed(VOptionsDialog* dialog) {
    int categories = 0;
    for (auto it = dialog->GetGrid()->GetIterator(wxPG_ITERATE_CATEGORIES); !it.AtEnd(); ++it, ++categories) {
        if ((*it)->IsExpanded()) return false;
    }
    return categories > 0;
}

// The next file dialog gets the path and is confirmed.
void AnswerFileDialog(const std::string& path) {
    // The path is captured by value because the lambda runs later, when the file dialog opens and
    // this function's argument may be gone.
    ModalAnswers().Answer([path](wxDialog* dialog) {
        // The cast relies on the next modal dialog being a file dialog, so answers have to be
        // queued in the order the dialogs open.
        ui_testing::ChooseFilePath(*static_cast<wxFileDialog*>(dialog), wxString::FromUTF8(path));
        return int(wxID_OK);
    });
}

bool Contains(const std::string& bytes, const std::string& text) { return bytes.find(text) != std::string::npos; }

// Every test starts from an option set already written to its own temporary folder. Comparing the
// file with saved_ afterwards shows whether the dialog wrote anything.
class OptionsDialog : public testing::Test {
protected:
    void SetUp() override {
        ModalAnswers().Clear();
        // Saving first makes sure the file exists and that saved_ holds exactly what this set
        // writes.
        live_.Save();
        saved_ = ReadBytes(File());
    }
    void TearDown() override {
        // An answer left over means that a box the test counted on never opened.
        EXPECT_EQ(ModalAnswers().PendingAnswers(), 0u);
        ModalAnswers().Clear();
    }
    std::string File() const { return folder_.File(".reportoptions"); }
    std::string Path(const char* name) const { return folder_.File(name); }

    // Shows the dialog over the live set; the action works it as a user
    // would and gives what the modal run returns.
    int Run(VOptions& set, const std::function<int(VOptionsDialog*)>& action) {
        // The action runs inside ShowModal, as the answer to the options dialog itself. Answers it
        // queues therefore go to the boxes opened on top of that dialog, and its return value
        // becomes the result of the modal run.
        VOptionsDialog dialog(nullptr, wxS("Настройка системы"), &set);
        ModalAnswers().Answer([&](wxDialog* shown) {
            // Checked on each opening: the dialog starts with its categories closed.
            EXPECT_TRUE(AllCollapsed(static_cast<VOptionsDialog*>(shown)));
            return action(static_cast<VOptionsDialog*>(shown));
        });
        return dialog.ShowModal();
    }
    int Run(const std::function<int(VOptionsDialog*)>& action) { return Run(live_, action); }

    // Must stay declared before live_, whose initialiser calls File() and so reads this folder;
    // members are initialised in the order of declaration.
    testing_support::TempFolder folder_;
    VSystemOptions live_{UTF8ToWString(File())};
    std::string saved_;
};

TEST_F(OptionsDialog, CancelKeepsTheLiveSetAndItsFileApplyWritesAtOnce) {
    EXPECT_EQ(Run([](VOptionsDialog* d) {
                  Set(d, "OPEN_COMMAND", L"edited");
                  Set(d, "REPORT_FILE_FORMAT", L"XML");
                  return int(wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(ReadBytes(File()), saved_);
    EXPECT_EQ(live_.GetOption(L"OPEN_COMMAND").GetValue(), L"");

    // Applied values stay applied and saved; later edits go with the cancel.
    EXPECT_EQ(Run([](VOptionsDialog* d) {
                  Set(d, "OPEN_COMMAND", L"  xdg-open %f\t");
                  // The blanks in front and the tab behind are there to be trimmed: "xdg-open %f"
                  // is what gets stored.
                  Set(d, "REPORT_FILE_FORMAT", L"XML");
                  PressOn(d, wxID_APPLY);
                  // A return code still at 0 means that Apply did not end the dialog.
                  EXPECT_EQ(d->GetReturnCode(), 0);
                  Set(d, "OPEN_COMMAND", L"later");
                  return int(wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(live_.GetOption(L"OPEN_COMMAND").GetValue(), L"xdg-open %f");
    EXPECT_EQ(live_.GetOption(L"REPORT_FILE_FORMAT").GetValue(), L"XML");
    const std::string file = ReadBytes(File());
    // The file holds KEY=value lines ended by CR LF, so the trimmed value must be followed
    // directly by the line end.
    EXPECT_TRUE(Contains(file, "OPEN_COMMAND=xdg-open %f\r\n")) << file;
    EXPECT_TRUE(Contains(file, "REPORT_FILE_FORMAT=XML\r\n")) << file;
}

TEST_F(OptionsDialog, DefaultsReachTheLiveSetOnlyWhenSaved) {
    // Both options are moved off their defaults and saved, so that a reset would be visible in the
    // set and in the file.
    live_.GetOption(L"SAVE_MODE").SetValue(L"В произвольную папку");
    live_.GetOption(L"OPEN_COMMAND").SetValue(L"mine");
    live_.Save();
    const std::string mine = ReadBytes(File());

    EXPECT_EQ(Run([](VOptionsDialog* d) {
                  PressOn(d, ID_OPTIONS_DEFAULTS);
                  // The grid shows the default at once, while the cancel that follows must leave
                  // "mine" in the live set and the file.
                  EXPECT_EQ(Shown(d, "OPEN_COMMAND"), L"");
                  return int(wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(ReadBytes(File()), mine);
    EXPECT_EQ(live_.GetOption(L"OPEN_COMMAND").GetValue(), L"mine");

    EXPECT_EQ(Run([](VOptionsDialog* d) {
                  PressOn(d, ID_OPTIONS_DEFAULTS);
                  EXPECT_TRUE(AllCollapsed(d));
                  PressOn(d, wxID_OK);
                  // OK has set the return code by now; passing it on lets the modal run end as the
                  // button asked.
                  return d->GetReturnCode();
              }),
              wxID_OK);
    for (size_t i = 0; i < live_.GetCount(); ++i) {
        const VOptionRecord& option = live_.GetOptionAt(i);
        EXPECT_EQ(option.GetValue(), option.GetDefault()) << WStringToUTF8(option.GetKey());
    }
    // A set fresh from its constructor, saved under another name, gives the reference bytes.
    // Comparing whole files also covers comments and order, which the loop over values does not.
    VSystemOptions defaults;
    defaults.SaveAs(UTF8ToWString(Path("defaults")));
    EXPECT_EQ(ReadBytes(File()), ReadBytes(Path("defaults")));
}

// The imported file names two options; the others show the working copy as
// it was before the unapplied edits. A choice outside the list gives the default.
TEST_F(OptionsDialog, ImportFillsTheWorkingCopyFromAPartialFile) {
    live_.GetOption(L"CHART_IMAGE_FORMAT").SetValue(L"SVG");
    live_.GetOption(L"OPEN_COMMAND").SetValue(L"before");
    live_.Save();
    const std::string before = ReadBytes(File());
    // BMP is not among the choices. The live value is SVG, so the PNG expected below shows that
    // the default is taken rather than the earlier value kept.
    testing_support::WriteBytes(Path("part"),
                                "// Ведомости : x\r\nOPEN_MODE=Произвольная команда\r\n"
                                "// Ведомости : y\r\nCHART_IMAGE_FORMAT=BMP\r\n");
    Run([&](VOptionsDialog* d) {
        Set(d, "OPEN_COMMAND", L"unapplied");
        Set(d, "REPORT_FILE_FORMAT", L"XML");
        // Opened on purpose, so that the check after the import proves the categories were closed
        // again.
        d->GetGrid()->Expand(wxS("Ведомости"));
        AnswerFileDialog(Path("part"));
        PressOn(d, ID_OPTIONS_IMPORT);
        EXPECT_EQ(Shown(d, "OPEN_MODE"), L"Произвольная команда");
        EXPECT_EQ(Shown(d, "CHART_IMAGE_FORMAT"), L"PNG");
        // "before" comes from the working copy; the typed "unapplied" is gone, and so is the XML
        // picked for the report format.
        EXPECT_EQ(Shown(d, "OPEN_COMMAND"), L"before");
        EXPECT_EQ(Shown(d, "REPORT_FILE_FORMAT"), L"HTML");
        EXPECT_TRUE(AllCollapsed(d));
        return int(wxID_CANCEL);
    });
    EXPECT_EQ(ReadBytes(File()), before);
    // The import reached the working copy alone, and the cancel dropped it.
    EXPECT_EQ(live_.GetOption(L"OPEN_MODE").GetValue(), L"Определяется ОС");
}

TEST_F(OptionsDialog, ExportWritesTheShownValuesAndLeavesTheLiveSet) {
    Run([&](VOptionsDialog* d) {
        // Never applied, yet the export takes it from the grid, trimmed to "typed".
        Set(d, "OPEN_COMMAND", L" typed ");
        Set(d, "UI_THEME", L"тёмная");
        AnswerFileDialog(Path("exported"));
        PressOn(d, ID_OPTIONS_EXPORT);
        return int(wxID_CANCEL);
    });
    const std::string exported = ReadBytes(Path("exported"));
    EXPECT_TRUE(Contains(exported, "OPEN_COMMAND=typed\r\n")) << exported;
    EXPECT_TRUE(Contains(exported, "UI_THEME=тёмная\r\n")) << exported;
    // Exporting must not count as applying: neither the live set nor its own file may change.
    EXPECT_EQ(ReadBytes(File()), saved_);
    EXPECT_EQ(live_.GetOption(L"UI_THEME").GetValue(), L"системная");
}

// A file that cannot be written is an error box; the dialog stays open. The
// live set keeps the values it was given before the write.
TEST_F(OptionsDialog, UnwritableFilesAreShownAndTheDialogStaysOpen) {
    // The folder "missing" does not exist, so saving this set has to fail.
    VSystemOptions nowhere(UTF8ToWString(Path("missing/.reportoptions")));
    Run(nowhere, [&](VOptionsDialog* d) {
        Set(d, "OPEN_COMMAND", L"a");
        ModalAnswers().Answer(wxID_OK);
        PressOn(d, wxID_OK);
        // Still 0 after OK, so the failed write kept the dialog open.
        EXPECT_EQ(d->GetReturnCode(), 0);
        // Drops the records so far, the options dialog and the first error box. The two counted
        // below are then the file dialog and the error box of the export.
        ModalAnswers().TakeSeen();
        // A folder of that name: not even root can write the file.
        boost::filesystem::create_directories(Path("taken"));
        AnswerFileDialog(Path("taken"));
        ModalAnswers().Answer(wxID_OK);
        PressOn(d, ID_OPTIONS_EXPORT);
        const auto seen = ModalAnswers().TakeSeen();
        EXPECT_EQ(seen.size(), 2u);
        // A guard instead of ASSERT, which returns without a value and cannot be used in a lambda
        // that returns int.
        if (!seen.empty()) {
            EXPECT_EQ(seen.back().caption, wxS("Ошибка"));
            EXPECT_TRUE(seen.back().message.Contains(wxS("Не удалось записать файл конфигурации")))
                << seen.back().message;
        }
        return int(wxID_CANCEL);
    });
    EXPECT_EQ(nowhere.GetOption(L"OPEN_COMMAND").GetValue(), L"a");
}

// The wagon identifier of the detection set: Latin letters and digits only,
// trimmed; a refusal applies nothing and keeps the dialog open.
TEST_F(OptionsDialog, TheEkasuiWagonIdentifierIsChecked) {
    VDetectOptions detect(UTF8ToWString(Path(".detectoptions")));
    // Trimming takes off outer blanks only: " AB12 " is stored as "AB12", but the inner blank of
    // "AB 12" is refused. An empty identifier is allowed. The rows share one set, so the refused
    // ones come first, while the stored value is still empty.
    const struct {
        const wchar_t* typed;
        bool accepted;
        const wchar_t* stored;
    } cases[] = {
        {L"ЕК1", false, L""}, {L"AB 12", false, L""}, {L"A-1", false, L""}, {L"", true, L""}, {L" AB12 ", true, L"AB12"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(WStringToUTF8(c.typed));
        const int result = Run(detect, [&](VOptionsDialog* d) {
            Set(d, "VPS_EKASUI", c.typed);
            // Queued only where a refusal is expected, since an accepted value opens no box and
            // would leave the answer pending.
            if (!c.accepted) ModalAnswers().Answer(wxID_OK);
            PressOn(d, wxID_OK);
            // After a refusal the code is still 0 and the dialog has to be closed by the test, so
            // a refusal shows up as wxID_CANCEL.
            return d->GetReturnCode() ? d->GetReturnCode() : int(wxID_CANCEL);
        });
        const auto seen = ModalAnswers().TakeSeen();
        EXPECT_EQ(result, c.accepted ? wxID_OK : wxID_CANCEL);
        EXPECT_EQ(detect.GetOption(L"VPS_EKASUI").GetValue(), c.stored);
        if (!c.accepted) {
            // Records come in the order of opening: index 0 is the options dialog, index 1 the
            // warning. ASSERT stops the test before a missing record is indexed.
            ASSERT_EQ(seen.size(), 2u);
            EXPECT_EQ(seen[1].caption, wxS("Ошибка настройки"));
            EXPECT_EQ(seen[1].message,
                      wxS("Идентификатор вагона ЕКАСУИ должен содержать только латинские символы и цифры!"));
            EXPECT_TRUE(seen[1].style & wxICON_WARNING);
        }
    }
}

// Any set: a property per option type, named by key and labelled with the
// description, a category per group; colours stored in HTML notation.
TEST_F(OptionsDialog, EveryOptionTypeGetsItsProperty) {
    VOptions set;
    set.AddGroup(L"Первая");
    // The list "a;b;c" turns a text option into a choice property; the next option has the same
    // type without a list and becomes a plain string.
    set.AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"CHOICE", L"b", L"Первая", L"Выбор", L"a;b;c"));
    set.AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"TEXT", L"t", L"Первая", L"Текст"));
    set.AddOption(VOptionRecord(OPTION_TYPE_FOLDER, L"FOLDER", L"/tmp", L"Первая", L"Папка"));
    set.AddGroup(L"Вторая");
    set.AddOption(VOptionRecord(OPTION_TYPE_FILE, L"FILE", L"/tmp/f", L"Вторая", L"Файл"));
    set.AddOption(VOptionRecord(OPTION_TYPE_COLOUR, L"COLOUR", L"red", L"Вторая", L"Цвет"));
    set.AddGroup(L"Третья");
    // Type 7 matches none of the property kinds, so the option gets no property. Its group still
    // becomes a category, and its value has to survive Apply.
    set.AddOption(VOptionRecord(7, L"OTHER", L"x", L"Третья", L"Другое"));

    // Never shown: the grid is already filled by the constructor, and Apply is called directly
    // further down.
    VOptionsDialog dialog(nullptr, wxS("Настройки"), &set);
    VOptionsGrid* grid = dialog.GetGrid();
    const struct {
        const char* key;
        wxClassInfo* kind;
        const char* label;
    } properties[] = {{"CHOICE", wxCLASSINFO(wxEnumProperty), "Выбор"},
                      {"TEXT", wxCLASSINFO(wxStringProperty), "Текст"},
                      {"FOLDER", wxCLASSINFO(wxDirProperty), "Папка"},
                      {"FILE", wxCLASSINFO(wxFileProperty), "Файл"},
                      {"COLOUR", wxCLASSINFO(wxColourProperty), "Цвет"}};
    for (const auto& p : properties) {
        SCOPED_TRACE(p.key);
        wxPGProperty* property = grid->GetPropertyByName(p.key);
        ASSERT_NE(property, nullptr);
        // Compares the exact class, so a property derived from the expected one would fail.
        EXPECT_EQ(property->GetClassInfo(), p.kind);
        EXPECT_EQ(property->GetLabel(), wxString::FromUTF8(p.label));
    }
    EXPECT_EQ(grid->GetPropertyByName(wxS("OTHER")), nullptr);
    for (const char* group : {"Первая", "Вторая", "Третья"})
        EXPECT_TRUE(grid->GetPropertyByName(wxString::FromUTF8(group))->IsCategory()) << group;
    EXPECT_EQ(grid->GetPropertyValueAsString(wxS("CHOICE")), wxS("b"));

    grid->SetPropertyValueString(wxS("TEXT"), wxS(" new text "));
    ASSERT_TRUE(dialog.Apply());
    // The colour was not edited, yet Apply rewrites the name "red" as its red, green and blue
    // bytes in hexadecimal.
    EXPECT_EQ(set.GetOption(L"COLOUR").GetValue(), L"#FF0000");
    EXPECT_EQ(set.GetOption(L"TEXT").GetValue(), L"new text");
    EXPECT_EQ(set.GetOption(L"CHOICE").GetValue(), L"b");
    EXPECT_EQ(set.GetOption(L"OTHER").GetValue(), L"x");
}

}  // namespace
