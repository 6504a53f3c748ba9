/*
 * Drives a TModelEngine through new, load and save against a people model and temporary files,
 * checking the order of its events along with the resulting model, file name and files on disk. A
 * recorder bound to the engine's callbacks writes one string per event, so a whole run is compared
 * as a list. File dialogs are answered by scripted steps that play the user. The recent-file tests
 * add a host menu and a list kept in the registry, where a click on an entry leads back into the
 * engine's load.
 */
#include "framework/ui/model_engine.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <filesystem>
#include <fstream>

#include "framework/om_fixture.h"
#include "framework/settings_store.h"
#include "framework/ui/preloaded_menu.h"
#include "framework/ui/ui_services.h"
#include "testing/qt_app.h"
#include "testing/settings_sandbox.h"

namespace vx::testing {
namespace {

// Records the engine's events in order, and what the model looked like at each.
struct Recorder {
    TModelEngine* engine = nullptr;
    TPeopleModel* model = nullptr;
    std::vector<std::string> events;
    // Copied into the engine's by-reference argument in BeforeNew, so a test sets it before
    // calling NewDocument to refuse the new document.
    bool cancelNew = false;

    void BeforeNew(bool& cancel) {
        events.push_back("BeforeNew");
        cancel = cancelNew;
    }
    void AfterNew() { events.push_back("AfterNew"); }
    void BeforeLoad() { events.push_back("BeforeLoad"); }
    // The two flags are read while the event runs, not afterwards. "clearing=0 notify=1" therefore
    // proves that the model has already left its loading state when listeners hear of the load.
    void AfterLoad() {
        events.push_back("AfterLoad clearing=" + std::to_string(model->Persons->Clearing) +
                         " notify=" + std::to_string(model->NotificationsOn));
    }
    // Asks the engine for its name at the moment of the event, so the entry shows that the name
    // was changed before the event was raised. A reset name is recorded as "NewFileName " with the
    // trailing blank.
    void NewFileName() { events.push_back("NewFileName " + engine->FileName()); }
    void BeforeSave() { events.push_back("BeforeSave"); }
    void AfterSave() { events.push_back("AfterSave"); }

    // Needs engine to be set first, since the callbacks are assigned through it. The bindings
    // point at this very object, so a Recorder must not be copied or moved once it is wired.
    void Wire() {
        engine->OnBeforeNew = TBeforeCallBack::Bind<&Recorder::BeforeNew>(this);
        engine->OnAfterNew = TCallBack::Bind<&Recorder::AfterNew>(this);
        engine->OnBeforeLoad = TCallBack::Bind<&Recorder::BeforeLoad>(this);
        engine->OnAfterLoad = TCallBack::Bind<&Recorder::AfterLoad>(this);
        engine->OnNewFileName = TCallBack::Bind<&Recorder::NewFileName>(this);
        engine->OnBeforeSave = TCallBack::Bind<&Recorder::BeforeSave>(this);
        engine->OnAfterSave = TCallBack::Bind<&Recorder::AfterSave>(this);
    }
};

// Joins engine, model, scripted dialogs and recorder for one test. The recorder is wired before
// the model is set, and MissingFileRaisesNoEventAndKeepsTheModel relies on SetModel itself adding
// nothing to the list.
struct ModelEngineFixture : ::testing::Test {
    SettingsSandbox sandbox;
    TempDir dir;
    TScriptedUIServices ui;
    Owned<TModelEngine> engine{Construct<TModelEngine>()};
    Owned<TPeopleModel> model{Construct<TPeopleModel>()};
    Recorder rec;

    void SetUp() override {
        EnsureQApplication();
        SetUIServices(&ui);
        rec.engine = engine.get();
        rec.model = model.get();
        rec.Wire();
        engine->SetModel(model.get());
    }
    // Runs before the members are destroyed, so the global service pointer is withdrawn while ui
    // still exists.
    void TearDown() override { SetUIServices(nullptr); }

    // Writes a file holding one person with the given nick and returns its path. It uses a model
    // of its own, so neither the engine's model nor the recorded events are touched.
    std::string SavedModel(const std::string& name, const std::string& nick) {
        Owned<TPeopleModel> m(Construct<TPeopleModel>());
        m->Persons->AddObject()->SetNick(nick);
        const std::string path = dir.file(name);
        m->SaveModelToFile(path, false);
        return path;
    }
};

// Loads a document first, so that there is a person and a file name to lose. A refusal must stop
// after BeforeNew, before either of them is reset.
TEST_F(ModelEngineFixture, CancelledNewLeavesModelAndName) {
    const std::string path = SavedModel("a.mdl", "kept");
    engine->LoadDocument(path, nullptr);
    ASSERT_EQ(model->Persons->Count(), 1);
    // Drops the events of the load above, which itself begins with a new document.
    rec.events.clear();
    rec.cancelNew = true;
    EXPECT_FALSE(engine->NewDocument(nullptr));
    EXPECT_EQ(rec.events, std::vector<std::string>{"BeforeNew"});
    EXPECT_EQ(model->Persons->Count(), 1);
    EXPECT_EQ(engine->FileName(), path);
    EXPECT_TRUE(engine->Ready());
}

// Loading starts by emptying the model, so the file has to be looked for before that. If the check
// came later, the person added here would be gone and BeforeNew would be in the list.
TEST_F(ModelEngineFixture, MissingFileRaisesNoEventAndKeepsTheModel) {
    model->Persons->AddObject();
    engine->LoadDocument(dir.file("missing.mdl"), nullptr);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(model->Persons->Count(), 1);
}

TEST_F(ModelEngineFixture, LoadRunsTheEventsInOrder) {
    const std::string path = SavedModel("a.mdl", "Ann");
    model->Persons->AddObject()->SetNick("before");
    engine->LoadDocument(path, nullptr);
    // A load first makes a new document, which resets the name to empty, and only then takes the
    // file's name and reads it. That is why NewFileName appears twice, and why the person called
    // "before" does not survive next to "Ann".
    const std::vector<std::string> expected{"BeforeNew",  "NewFileName ",        "AfterNew",
                                            "BeforeLoad", "NewFileName " + path, "AfterLoad clearing=0 notify=1"};
    EXPECT_EQ(rec.events, expected);
    ASSERT_EQ(model->Persons->Count(), 1);
    EXPECT_EQ(model->Persons->GetItem(0)->Nick(), "Ann");
    EXPECT_EQ(engine->FileName(), path);
    EXPECT_FALSE(model->Modified());
}

// The load throws, yet AfterLoad is still raised and the model's flags are back to normal, so the
// program can go on. The engine keeps the damaged file's name, which means a plain save would
// overwrite that file; the save has to move it aside first.
TEST_F(ModelEngineFixture, DamagedFileRaisesAfterAfterLoadAndASaveKeepsBothFiles) {
    const std::string path = dir.file("profiles.mdl");
    const std::string garbage = "TPF0 this is not a model";
    std::ofstream(path, std::ios::binary) << garbage;
    EXPECT_ANY_THROW(engine->LoadDocument(path, nullptr));
    ASSERT_FALSE(rec.events.empty());
    EXPECT_EQ(rec.events.back(), "AfterLoad clearing=0 notify=1");
    EXPECT_FALSE(model->Persons->Clearing);
    EXPECT_TRUE(model->NotificationsOn);
    EXPECT_EQ(engine->FileName(), path);

    // A taken ".unreadable" name gets a number.
    std::ofstream(path + ".unreadable") << "older";
    model->Persons->AddObject()->SetNick("new");
    engine->SaveDocument(engine->FileName(), nullptr);
    // "profiles.mdl.unreadable" is taken by the "older" file, so the next free name is that one
    // with 1 appended. The bytes are then compared to show that the damaged content was moved
    // unchanged.
    EXPECT_EQ(engine->MovedAsideTo(), path + ".unreadable1");
    std::ifstream moved(path + ".unreadable1", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(moved), {}), garbage);
    // Reads the saved file with a fresh model, because the engine's own model would hold "new"
    // even if nothing had been written.
    Owned<TPeopleModel> back(Construct<TPeopleModel>());
    back->LoadModelFromFile(path, false);
    ASSERT_EQ(back->Persons->Count(), 1);
    EXPECT_EQ(back->Persons->GetItem(0)->Nick(), "new");

    // Only the first save under that name moves a file aside.
    engine->SaveDocument(path, nullptr);
    EXPECT_FALSE(std::filesystem::exists(path + ".unreadable2"));
}

// A save that fails does not throw and still raises all three events. The caller can tell only
// from Modified, which stays true for the missing folder and turns false once the second save
// succeeds.
TEST_F(ModelEngineFixture, SaveRunsItsEventsAndReportsThroughModified) {
    model->Persons->AddObject()->SetNick("x");
    engine->SaveDocument(dir.file("no-such-folder/a.mdl"), nullptr);
    EXPECT_TRUE(model->Modified());
    const std::vector<std::string> expected{"BeforeSave", "NewFileName " + dir.file("no-such-folder/a.mdl"),
                                            "AfterSave"};
    EXPECT_EQ(rec.events, expected);
    engine->SaveDocument(dir.file("a.mdl"), nullptr);
    EXPECT_FALSE(model->Modified());
}

// The dialog settings use the "caption|patterns" form and have to be turned into Qt's filters:
// "*.*" becomes "*", and the semicolon between patterns becomes a blank. The filter index counts
// from 1, so 2 selects "Models" and not an entry past the end.
TEST_F(ModelEngineFixture, EmptyNameAsksWithTheOverwritePromptInTheCurrentFolder) {
    engine->SaveDialogSettings()->SetFilter("All Files|*.*|Models|*.mdl;*.xmdl");
    engine->SaveDialogSettings()->SetFilterIndex(2);
    engine->SaveDialogSettings()->SetDefaultExt("mdl");
    engine->SaveDialogSettings()->SetTitle("Save profiles");
    const std::string chosen = dir.file("chosen.mdl");
    // The step runs in place of the user while the engine waits for the dialog. It checks the
    // settings, picks a file and returns the dialog's result, after which the engine reads the
    // selection.
    ui.Steps.push_back([&](QDialog& d) {
        auto& fd = dynamic_cast<QFileDialog&>(d);
        EXPECT_EQ(fd.acceptMode(), QFileDialog::AcceptSave);
        // Qt asks before overwriting unless this option is set, so false means that the prompt is
        // on.
        EXPECT_FALSE(fd.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(fd.directory().absolutePath(), QDir(".").absolutePath());
        EXPECT_EQ(fd.nameFilters(), (QStringList{"All Files (*)", "Models (*.mdl *.xmdl)"}));
        EXPECT_EQ(fd.selectedNameFilter(), "Models (*.mdl *.xmdl)");
        EXPECT_EQ(fd.defaultSuffix(), "mdl");
        EXPECT_EQ(fd.windowTitle(), "Save profiles");
        fd.selectFile(QString::fromStdString(chosen));
        return int(QDialog::Accepted);
    });
    engine->SaveDocument("", nullptr);
    EXPECT_EQ(ui.Calls, 1);
    EXPECT_TRUE(std::filesystem::exists(chosen));
    EXPECT_EQ(engine->FileName(), chosen);

    // Cancelled: nothing happens.
    rec.events.clear();
    // The script has no step left, so this dialog ends without being accepted. Not even BeforeSave
    // may be raised, which shows that the name is asked for before the save begins.
    engine->SaveDocumentAs(nullptr);
    EXPECT_TRUE(rec.events.empty());
}

// The chosen path must go through the same load as LoadDocument. The initial folder is set
// explicitly and checked inside the step, before the file is selected.
TEST_F(ModelEngineFixture, OpenDialogLoadsTheChosenFile) {
    const std::string path = SavedModel("b.mdl", "Bo");
    engine->OpenDialogSettings()->SetInitialDir(dir.path().string());
    ui.Steps.push_back([&](QDialog& d) {
        auto& fd = dynamic_cast<QFileDialog&>(d);
        EXPECT_EQ(fd.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(fd.directory().absolutePath().toStdString(), dir.path().string());
        fd.selectFile(QString::fromStdString(path));
        return int(QDialog::Accepted);
    });
    engine->OpenDocument(nullptr);
    ASSERT_EQ(model->Persons->Count(), 1);
    EXPECT_EQ(model->Persons->GetItem(0)->Nick(), "Bo");
}

// With no model there is nothing to write or fill, so save and open return before any event or
// dialog. NewDocument still reports success and resets the name.
TEST_F(ModelEngineFixture, WithoutAModelOnlyNewRaisesItsEvents) {
    Owned<TModelEngine> bare(Construct<TModelEngine>());
    Recorder r;
    r.engine = bare.get();
    r.model = model.get();
    r.Wire();
    const std::string path = SavedModel("c.mdl", "x");
    bare->SaveDocument(dir.file("d.mdl"), nullptr);
    bare->OpenDocument(nullptr);
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(ui.Calls, 0);
    EXPECT_TRUE(bare->NewDocument(nullptr));
    EXPECT_EQ(r.events, (std::vector<std::string>{"BeforeNew", "NewFileName ", "AfterNew"}));
    EXPECT_FALSE(std::filesystem::exists(dir.file("d.mdl")));
}

// Adds a host menu and fixed registry keys to the engine fixture. The host gets an item of its
// own, so that the tests can tell the menu's entries from what was there before.
struct RecentFiles : ModelEngineFixture {
    // The application comes before the menu: a test run alone has made none yet.
    QApplication& app = vx::testing::EnsureQApplication();
    QMenu host;
    void SetUp() override {
        ModelEngineFixture::SetUp();
        // Both keys choose where the registry values live, so they are set before a menu reads or
        // writes its list.
        SetCompanyKey("Sondrel");
        SetApplicationKey("QVB");
        host.addAction("Open...");
    }
    // Unused entries exist in the menu but are hidden, so only the visible ones count as listed
    // files.
    static std::vector<std::string> Captions(const TPreLoadedMenu& menu) {
        std::vector<std::string> out;
        for (QAction* a : menu.Entries())
            if (a->isVisible()) out.push_back(a->text().toStdString());
        return out;
    }
};

TEST_F(RecentFiles, ASixthFileDropsTheOldestAndTheMostRecentAgainChangesNothing) {
    auto* menu = Construct<TPreLoadedMenu>();
    menu->SetENumMenu(&host);
    menu->Loaded();
    EXPECT_EQ(host.actions().size(), 6);  // the host's own item and five entries
    EXPECT_TRUE(Captions(*menu).empty());
    // Six files go into five places: each new one takes the front and "/p/1" falls off the end.
    for (const char* f : {"/p/1", "/p/2", "/p/3", "/p/4", "/p/5", "/p/6"}) menu->AddFile(f);
    const std::vector<std::string> expected{"&1 /p/6", "&2 /p/5", "&3 /p/4", "&4 /p/3", "&5 /p/2"};
    EXPECT_EQ(Captions(*menu), expected);
    EXPECT_EQ(host.actions()[1]->text(), "&1 /p/6");
    menu->AddFile("/p/6");
    EXPECT_EQ(Captions(*menu), expected);
    // Only the front entry is compared, so "/p/4" is inserted again although it is already third.
    // The list 6, 5, 4, 3, 2 becomes 4, 6, 5, 4, 3 and "/p/2" drops out.
    menu->AddFile("/p/4");  // a file further down is listed twice
    EXPECT_EQ(Captions(*menu), (std::vector<std::string>{"&1 /p/4", "&2 /p/6", "&3 /p/5", "&4 /p/4", "&5 /p/3"}));

    // After the menu is freed its list must be in the registry as Loaded0 to Loaded4, front entry
    // first. A Loaded5 would mean that more than the five shown files were kept.
    FreeObject(menu);
    const std::vector<std::string> stored{"/p/4", "/p/6", "/p/5", "/p/4", "/p/3"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ReadRegistryString("", "Loaded" + std::to_string(i), "?"), stored[static_cast<size_t>(i)]);
    EXPECT_EQ(ReadRegistryString("", "Loaded5", "none"), "none");

    // A second menu on the same host starts without files and takes them from the registry in
    // Loaded.
    auto* again = Construct<TPreLoadedMenu>();
    again->SetENumMenu(&host);
    again->Loaded();
    EXPECT_EQ(Captions(*again).front(), "&1 /p/4");
    FreeObject(again);
}

// Here the entries are the menu's own actions. Triggering one must report the full path, without
// the "&1 " of its caption, and the engine then loads it.
TEST_F(RecentFiles, AClickLoadsTheFileAndADestroyedMenuIsForgotten) {
    const std::string path = SavedModel("with blank.mdl", "clicked");
    auto* menu = Construct<TPreLoadedMenu>();
    menu->SetENumActionClient(&host);
    EXPECT_EQ(menu->MenuStyle(), msActionMenu);
    // The link is made before either object's Loaded runs, and the engine's Loaded comes after the
    // menu's.
    engine->SetPreLoadedMenu(menu);
    menu->Loaded();
    engine->Loaded();
    menu->AddFile(path);
    ASSERT_EQ(menu->Entries().size(), 5u);
    EXPECT_EQ(menu->Entries()[0], menu->Actions()[0]);
    menu->Entries()[0]->trigger();
    EXPECT_EQ(menu->LastClicked(), path);
    ASSERT_EQ(model->Persons->Count(), 1);
    EXPECT_EQ(model->Persons->GetItem(0)->Nick(), "clicked");

    FreeObject(menu);
    // Freeing the menu has to clear the engine's pointer, because a successful load hands its file
    // name to the menu.
    EXPECT_EQ(engine->PreLoadedMenu(), nullptr);
    engine->LoadDocument(path, nullptr);  // would reach the freed menu's AddFile
    EXPECT_EQ(model->Persons->Count(), 1);
}

// The file list and the visible entries have separate lives. Deleting the host takes the actions
// with it, so the menu must drop its pointers to them, while AddFile still records "/x" and it
// still reaches the registry.
TEST_F(RecentFiles, FewerItemsShrinkTheEntriesAndAGoneHostLeavesNoDanglingEntry) {
    auto* host2 = new QMenu;
    auto* menu = Construct<TPreLoadedMenu>();
    menu->SetENumMenu(host2);
    menu->SetAantalItems(3);
    EXPECT_EQ(menu->Entries().size(), 3u);
    EXPECT_EQ(menu->Files().size(), 3u);
    EXPECT_EQ(host2->actions().size(), 3);
    delete host2;
    EXPECT_TRUE(menu->Entries().empty());
    menu->AddFile("/x");
    FreeObject(menu);
    EXPECT_EQ(ReadRegistryString("", "Loaded0", ""), "/x");
}

}  // namespace
}  // namespace vx::testing
