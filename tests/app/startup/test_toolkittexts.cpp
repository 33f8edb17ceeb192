// The toolkit's own texts after the program's start: its stock labels and
// default caption from its Russian catalogue, and the file dialogs of the
// restore dialog that the user opens from the menu, with Russian titles and
// buttons; without the catalogue the toolkit stays English.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/filedlg.h>
#include <wx/filepicker.h>
#include <wx/frame.h>
#include <wx/stockitem.h>
#include <wx/translation.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/mainwindow/mainframe.h"
#include "app/option_files.h"
#include "app/startup/startup.h"
#include "app/toolkit_support.h"
#include "common/test_support.h"
#include "uilib/database/restoredatabasedialog.h"
#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/toolkittexts.h"
#include "uilib/ui_test_support.h"

namespace {

using ui_testing::ModalAnswers;
using ui_testing::PressFilePicker;
using ui_testing::ShownLabel;

bool HasCyrillic(const wxString& text) {
    for (const wxUniChar c : text)
        if (c.GetValue() >= 0x0400 && c.GetValue() <= 0x04FF) return true;
    return false;
}

// What a file dialog shows: its title and the labels of its two buttons as
// GTK draws them.
struct Chooser {
    wxString title, cancel, accept;
};

// Presses the picker's button as the user does and notes its file dialog.
Chooser OpenChooser(wxFilePickerCtrl* picker) {
    Chooser seen;
    PressFilePicker(picker, [&seen](wxFileDialog& files) {
        seen.title = files.GetMessage();
        GtkDialog* native = GTK_DIALOG(files.GetHandle());
        for (auto [response, label] :
             {std::pair{GTK_RESPONSE_CANCEL, &seen.cancel}, {GTK_RESPONSE_ACCEPT, &seen.accept}})
            if (GtkWidget* button = gtk_dialog_get_widget_for_response(native, response))
                *label = ShownLabel(button);
    });
    return seen;
}

// Keeps an environment variable and the toolkit's translations as they were.
class VKeptLanguage {
public:
    VKeptLanguage() {
        if (const char* value = std::getenv("LANGUAGE")) language_ = value;
    }
    ~VKeptLanguage() {
        if (language_)
            setenv("LANGUAGE", language_->c_str(), 1);
        else
            unsetenv("LANGUAGE");
        wxTranslations::Set(nullptr);
    }

private:
    std::optional<std::string> language_;
};

class ToolkitTexts : public app_testing::WindowSuite {
protected:
    void SetUp() override {
        WindowSuite::SetUp();
        if (IsSkipped()) return;
        ModalAnswers().Clear();
    }
    void TearDown() override { ModalAnswers().Clear(); }
};

TEST_F(ToolkitTexts, TheStartMakesThemRussianUpToTheRestoreDialogsFileDialogs) {
    const VKeptLanguage kept;
    ASSERT_TRUE(SetProgramAndToolkitLocale()) << "the toolkit's catalogue wxstd-3.2 (package wx3.2-i18n) is missing";
    EXPECT_EQ(wxGetStockLabel(wxID_CANCEL), wxString(L"&Отмена"));
    EXPECT_EQ(wxGetStockLabel(wxID_SAVE), wxString(L"&Сохранить"));
    EXPECT_EQ(DefaultMessageCaption(), wxString(L"Сообщение"));

    std::remove(app_testing::ConfigFile(L".databases").c_str());
    auto* frame = new VTrelvikMainFrame(nullptr, wxID_ANY, wxS("Редактор БД"), wxDefaultPosition, wxDefaultSize,
                                        wxDEFAULT_FRAME_STYLE);
    frame->Show(true);
    Chooser backup, database;
    ModalAnswers().Answer([&](wxDialog* dialog) {
        auto* restore = dynamic_cast<VRestoreDatabaseDialog*>(dialog);
        if (!restore) {
            ADD_FAILURE() << "not the restore dialog";
            return int(wxID_CANCEL);
        }
        backup = OpenChooser(restore->GetBackupField());
        database = OpenChooser(restore->GetDatabaseField());
        return int(wxID_CANCEL);
    });
    app_testing::SendCommand(*frame, ID_RESTORE_DATABASE);
    EXPECT_EQ(ModalAnswers().PendingAnswers(), 0u);
    frame->Close(true);
    EXPECT_TRUE(app_testing::RunUntilNoWindowIsLeft());

    for (const Chooser* chooser : {&backup, &database}) {
        EXPECT_EQ(chooser->title, wxString(L"Выберите файл"));
        EXPECT_TRUE(HasCyrillic(chooser->cancel)) << chooser->cancel.utf8_string();
        EXPECT_TRUE(HasCyrillic(chooser->accept)) << chooser->accept.utf8_string();
    }
}

TEST_F(ToolkitTexts, WithoutTheCatalogueTheyStayEnglish) {
    const VKeptLanguage kept;
    // No catalogue of the toolkit exists for this language.
    EXPECT_FALSE(LoadToolkitTexts("xx"));
    EXPECT_EQ(wxGetStockLabel(wxID_CANCEL), wxString("&Cancel"));
    EXPECT_EQ(DefaultMessageCaption(), wxString("Message"));
}

}  // namespace
