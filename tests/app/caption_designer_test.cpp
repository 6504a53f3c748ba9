/*
 * Drives the caption frame TfraCaption and the dialog around it as a user would, then checks both
 * the widgets and the TImageCaption behind them. The usual path is to change the caption directly,
 * call LoadCaptionControls to bring the widgets into line, then click or type and read the caption
 * again. Modal dialogs are answered by steps queued in a scripted UI service, which has to be
 * filled before the click that opens the dialog. The menu tests at namespace level have no fixture
 * and set up the application themselves.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QTextCursor>
#include <functional>

#include "app/caption_frame.h"
#include "app/dialog_image_caption.h"
#include "framework/public_unit.h"
#include "framework/settings_store.h"
#include "framework/ui/ui_services.h"
#include "imaging/image_item.h"
#include "imaging/options.h"
#include "metadata/xmp_schema_catalogue.h"
#include "platform/codecs/format_table.h"
#include "testing/qt_app.h"
#include "testing/settings_sandbox.h"

namespace vx {
namespace {

// Does its work in the constructor so that it can serve as a base class or as a local object. As a
// base of the fixture it runs before the fixture's members are built, and the frame among them is
// a widget that needs a QApplication.
struct WithApplication {
    WithApplication() {
        testing::EnsureQApplication();
        RegisterBuiltinGraphicFormats();
    }
};

// Bases are constructed first, then sandbox, ui and frame in that order, and the constructor body
// last. On the way out the destructor body withdraws the pointer to ui while ui still exists;
// after that the members go in reverse, the frame first.
struct CaptionDesignerTest : ::testing::Test, WithApplication {
    CaptionDesignerTest() {
        SetCompanyKey("Sondrel");
        SetApplicationKey("QVB");
        SetUIServices(&ui);
    }
    ~CaptionDesignerTest() override { SetUIServices(nullptr); }
    // Searches depth first and returns the first action whose text matches exactly, or null. An
    // action's own text is compared before its submenu is entered, so a group title can be found
    // as well as an entry.
    QAction* Find(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions()) {
            if (a->text() == text) return a;
            if (a->menu())
                if (QAction* inner = Find(a->menu(), text)) return inner;
        }
        return nullptr;
    }
    testing::SettingsSandbox sandbox;
    TScriptedUIServices ui;
    TfraCaption frame;
};

TEST_F(CaptionDesignerTest, PreviewStartsOnTheBuiltInSample) {
    frame.Caption()->SetCaptionTextString("Hello");
    frame.LoadCaptionControls();
    ASSERT_TRUE(frame.SampleSet());
    TDibGraphic sample;
    LoadSampleImage(&sample);
    ASSERT_FALSE(sample.Empty());
    // The sample fitted into the 320 x 240 preview.
    EXPECT_EQ(frame.WorkBitmap().Width(), 320);
    // The division by the width is done first and in integers, so the height is the proportional
    // one apart from truncation. A 640 x 320 sample would give 76800 / 640 = 120, then 120 * 320 /
    // 240 = 160.
    EXPECT_EQ(frame.WorkBitmap().Height(), 240 * 320 / sample.Width() * sample.Height() / 240);
    EXPECT_FALSE(frame.imgSample->pixmap().isNull());
    // The caption is drawn on a copy: the preview differs from the work bitmap, which stays clean.
    bool differs = false;
    // Both loop conditions test the flag, so the scan ends at the first pixel that differs.
    for (int y = 0; y < frame.WorkBitmap().Height() && !differs; ++y)
        for (int x = 0; x < frame.WorkBitmap().Width() && !differs; ++x)
            differs = frame.WorkBitmap().PixelColor(x, y) != frame.PreviewBitmap().PixelColor(x, y);
    EXPECT_TRUE(differs);

    // A picture of its own, fitted keeping its proportions; an empty one brings the sample back.
    TDibGraphic wide;
    // The fit scales by 320 / 600, which turns the height of 300 into 160.
    wide.NewImage(600, 300, ifTrueColor);
    frame.SetSampleBitmap(wide);
    EXPECT_EQ(frame.WorkBitmap().Width(), 320);
    EXPECT_EQ(frame.WorkBitmap().Height(), 160);
    TDibGraphic none;
    // An empty picture only clears the sample. The built-in one is not loaded until the preview is
    // updated, which is why SampleSet is false here and true after the next call.
    frame.SetSampleBitmap(none);
    EXPECT_FALSE(frame.SampleSet());
    frame.UpdateCaptionPreview();
    EXPECT_TRUE(frame.SampleSet());
    EXPECT_EQ(frame.WorkBitmap().Height(), 240 * 320 / sample.Width() * sample.Height() / 240);
}

TEST_F(CaptionDesignerTest, CentringZeroesTheOffsetsAndCornersRaiseNegatives) {
    TImageCaption* c = frame.Caption();
    // The offsets start at values other than zero, so the zeros expected after centring must come
    // from the click.
    c->SetCaptionsPosition(olUpperLeft);
    c->SetCaptionOffsetX(30);
    c->SetCaptionOffsetY(40);
    frame.LoadCaptionControls();
    // In a corner position the spin box does not go below 0.
    EXPECT_EQ(frame.seCaptionOffsetX->minimum(), 0);
    frame.sbCentered->click();
    EXPECT_EQ(c->CaptionsPosition(), olCentered);
    EXPECT_EQ(c->CaptionOffsetX(), 0);
    EXPECT_EQ(c->CaptionOffsetY(), 0);
    EXPECT_EQ(frame.seCaptionOffsetX->minimum(), -9999);
    EXPECT_EQ(frame.seCaptionOffsetY->minimum(), -9999);
    // A spin box clamps to its range, so -50 gets through to the caption only because centring has
    // lowered the minimum to -9999.
    frame.seCaptionOffsetX->setValue(-50);
    // Gives Y a negative value that the upper centred position does not allow, so that raising it
    // to 0 can be observed.
    frame.seCaptionOffsetY->setValue(-60);
    EXPECT_EQ(c->CaptionOffsetX(), -50);
    // Upper centred: X may stay negative, Y is raised to 0; X becomes 0 as the position changes.
    frame.sbUpperCentered->click();
    EXPECT_EQ(c->CaptionOffsetX(), 0);
    EXPECT_EQ(c->CaptionOffsetY(), 0);
    EXPECT_EQ(frame.seCaptionOffsetX->minimum(), -9999);
    EXPECT_EQ(frame.seCaptionOffsetY->minimum(), 0);
    // X is made negative once more, so the zero after the move to a corner is a real change in the
    // caption as well as in the spin box.
    frame.seCaptionOffsetX->setValue(-70);
    frame.sbLowerRight->click();
    EXPECT_EQ(c->CaptionsPosition(), olLowerRight);
    EXPECT_EQ(c->CaptionOffsetX(), 0);
    EXPECT_EQ(frame.seCaptionOffsetX->value(), 0);
    EXPECT_EQ(frame.seCaptionOffsetX->minimum(), 0);
    EXPECT_TRUE(frame.sbLowerRight->isChecked());
    EXPECT_FALSE(frame.sbUpperCentered->isChecked());
}

TEST_F(CaptionDesignerTest, ControlsEditTheCaptionAtOnce) {
    TImageCaption* c = frame.Caption();
    // The caption is given its state before the controls are loaded. Each value is the opposite of
    // something a later step sets, for example the spacing of 12 that removing the border must
    // bring to 0.
    c->SetCaptionsColor(0x00FF00);
    c->CaptionsFont()->SetColor(clAutoColor);
    c->SetOutlined(false);
    c->SetCaptionsBorder(bsRectangle);
    c->SetCaptionSpacing(12);
    c->SetRotation(45);
    frame.LoadCaptionControls();
    EXPECT_EQ(frame.cmbRotate->currentText(), "0");  // other turns show as 0
    EXPECT_TRUE(frame.cbSmartColor->isChecked());
    EXPECT_FALSE(frame.cbNoCaptionColor->isChecked());
    EXPECT_TRUE(frame.sbBorderRect->isChecked());
    EXPECT_TRUE(frame.pbMenu->isVisibleTo(&frame));
    EXPECT_EQ(frame.MacroMenu(), frame.pmVars);

    frame.cbNoCaptionColor->setChecked(true);
    EXPECT_EQ(c->CaptionsColor(), clNone);
    EXPECT_EQ(frame.cmbCaptionsColor->currentText(), "None");
    frame.cbNoCaptionColor->setChecked(false);
    // The earlier colour 0x00FF00 does not come back; unchecking the box chooses a fixed one. That
    // 0x800000 is shown as Navy tells that these colour values keep blue in the high byte.
    EXPECT_EQ(c->CaptionsColor(), 0x800000);
    EXPECT_EQ(frame.cmbCaptionsColor->currentText(), "Navy");

    // Choosing no border also resets the spacing, in the caption and in its spin box.
    frame.sbBorderNone->click();
    EXPECT_EQ(c->CaptionsBorder(), bsNone);
    EXPECT_EQ(c->CaptionSpacing(), 0);
    EXPECT_EQ(frame.seSpacing->value(), 0);

    // Turning the smart colour off leaves the font with plain white, and turning it on puts the
    // clAutoColor marker back in place of a real colour.
    frame.cbSmartColor->setChecked(false);
    EXPECT_EQ(c->CaptionsFont()->Color(), 0xFFFFFF);
    frame.cbSmartColor->setChecked(true);
    EXPECT_EQ(c->CaptionsFont()->Color(), clAutoColor);

    // The outline controls follow the Outlined flag, which was cleared before loading.
    EXPECT_FALSE(frame.seOutlineWidth->isEnabled());
    EXPECT_FALSE(frame.lblOutlineColor->isEnabled());
    frame.cbOutlined->setChecked(true);
    EXPECT_TRUE(c->Outlined());
    EXPECT_TRUE(frame.seOutlineWidth->isEnabled());
    EXPECT_TRUE(frame.cmbOutlineColor->isEnabled());
    EXPECT_EQ(frame.seOutlineWidth->palette().color(QPalette::Base), QColor(Qt::white));
    frame.seOutlineWidth->setValue(5);
    EXPECT_EQ(c->OutlineWidth(), 5);
    frame.cbOutlined->setChecked(false);
    EXPECT_FALSE(frame.lblOutlineWidth->isEnabled());

    // The index is turned into an angle: entry 3 gives 270 degrees, three quarter turns.
    frame.cmbRotate->setCurrentIndex(3);
    EXPECT_EQ(c->Rotation(), 270.0);
    frame.pbAlignRight->click();
    EXPECT_EQ(c->TextAlignment(), taRightJustify);
    // The editor's text is split at line breaks, so the caption receives one string per line.
    frame.mmCaptionText->setPlainText("one\ntwo");
    EXPECT_EQ(c->CaptionText(), (std::vector<std::string>{"one", "two"}));
    // Filling the controls writes nothing back.
    c->SetCaptionText({"kept"});
    frame.LoadCaptionControls();
    EXPECT_EQ(c->CaptionText(), std::vector<std::string>{"kept"});
    EXPECT_TRUE(frame.pbAlignRight->isChecked());
}

TEST_F(CaptionDesignerTest, MacrosAreTypedAtTheCaret) {
    frame.Caption()->SetCaptionTextString("abcd");
    frame.LoadCaptionControls();
    QTextCursor cursor = frame.mmCaptionText->textCursor();
    // Position 2 lies between "b" and "c", so an insertion there is told apart from one at either
    // end.
    cursor.setPosition(2);
    // textCursor() returns a copy, and moving it has no effect on the editor until it is set
    // again.
    frame.mmCaptionText->setTextCursor(cursor);
    // The menu actions type into whichever editor was last named as the target, not into the one
    // with the focus.
    frame.SetMacroTarget(frame.mmCaptionText);
    QAction* make = Find(frame.pmVars, "Camera Make (camera brand)");
    ASSERT_NE(make, nullptr);
    make->trigger();
    EXPECT_EQ(frame.mmCaptionText->toPlainText(), "ab%exif:Makecd");
    EXPECT_EQ(frame.Caption()->CaptionText(), std::vector<std::string>{"ab%exif:Makecd"});
    // Generated entries type their prefix and name; the date entries explain themselves.
    QAction* model = Find(frame.pmVars, "Model");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->statusTip(), "Model");
    model->trigger();
    // The caret ends up behind the inserted text, at 2 + 10 = 12 after "%exif:Make", so the second
    // macro follows the first and "cd" stays at the end.
    EXPECT_EQ(frame.mmCaptionText->toPlainText(), "ab%exif:Make%exif:Modelcd");
    EXPECT_NE(Find(frame.pmVars, "%dd (day; 2 positions)"), nullptr);
    // Without a target nothing is typed.
    frame.SetMacroTarget(nullptr);
    make->trigger();
    EXPECT_EQ(frame.mmCaptionText->toPlainText(), "ab%exif:Make%exif:Modelcd");
}

// The personal entries must type names the macro language replaces on their own: its replacement only
// starts when some name occurs with its exact case, so "%PersonalEmail" alone stayed in the picture.
TEST_F(CaptionDesignerTest, PersonalMacrosExpandOnTheirOwn) {
    // Objects made with Construct are released through FreeObject, so the smart pointer gets that
    // as its deleter. This also frees the options when an assertion returns early.
    std::unique_ptr<TOptions, void (*)(TOptions*)> options(Construct<TOptions>(), [](TOptions* o) { FreeObject(o); });
    options->PersonalName = "Ann";
    options->PersonalEMail = "ann@example.org";
    options->PersonalWebSite = "ann.example.org";
    options->PersonalPhone = "555";
    options->PersonalAddress = "Elm Street";
    options->PersonalCompany = "Ann Ltd";
    options->PersonalNotes = {"notes"};
    QMenu* personal = nullptr;
    for (QAction* a : frame.pmVars->actions())
        if (a->text() == "&Personal Info") personal = a->menu();
    ASSERT_NE(personal, nullptr);
    // Has to stop the test on a mismatch, because the loop below indexes the seven entries
    // directly.
    ASSERT_EQ(personal->actions().size(), 7);
    // The values stand in the order of the menu entries; reordering the menu means reordering this
    // list.
    const std::string expected[] = {"Ann",  "ann@example.org", "ann.example.org", "555", "Elm Street", "Ann Ltd",
                                    "notes"};
    frame.LoadCaptionControls();
    frame.SetMacroTarget(frame.mmCaptionText);
    for (int i = 0; i < 7; ++i) {
        QAction* entry = personal->actions()[i];
        // The editor is emptied for each entry so that the macro is expanded with no other name
        // beside it, which is the case being tested.
        frame.mmCaptionText->clear();
        entry->trigger();
        const std::string typed = frame.mmCaptionText->toPlainText().toStdString();
        EXPECT_EQ(ExpandMacroText(options.get(), typed), expected[i]) << entry->text().toStdString();
    }
}

// The generated menus list names as a sorted list without duplicates holds them: alphabetically without regard to case
// ("FileSource" before "FNumber"), a name met twice in any case once.
TEST(CaptionDesignerMenus, NameMenusSortIgnoringCase) {
    // A plain TEST has no fixture, and a QMenu can't be created before the application exists.
    WithApplication app;
    QMenu menu;
    // Eight names go in and five come out: the empty one is dropped, "fnumber" gives way to the
    // earlier "FNumber", and the second "ImageWidth" is merged. An order by character code would
    // put "FNumber" before "FileSource" and "ISOSpeed" before "ImageWidth".
    FillNameMenu(&menu, {"FNumber", "FileSource", "ISOSpeed", "ImageWidth", "fnumber", "Make", "", "ImageWidth"},
                 "%exif:", [](const std::string&) {});
    std::vector<std::string> captions;
    for (QAction* a : menu.actions()) captions.push_back(a->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"FileSource", "FNumber", "ImageWidth", "ISOSpeed", "Make"}));
    // Filled again: the old items go first.
    FillNameMenu(&menu, {"Model"}, "%exif:", [](const std::string&) {});
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), "Model");
}

TEST(CaptionDesignerMenus, XmpGroupsOnlyOpenSubMenus) {
    WithApplication app;
    testing::SettingsSandbox sandbox;
    // The catalogue is set up before the frame is built, and the inner block ends the frame's life
    // before the catalogue is taken down again.
    InitXmpSchemaCatalogue();
    {
        TfraCaption frame;
        QMenu* properties = frame.findChild<QMenu*>("mnuXmpProperties");
        ASSERT_NE(properties, nullptr);
        ASSERT_FALSE(properties->actions().isEmpty());
        // Held in a std::function because the lambda calls itself. Only depth 0 is required to
        // consist of submenus; deeper levels may mix groups and entries.
        std::function<void(QMenu*, int)> walk = [&](QMenu* menu, int depth) {
            for (QAction* a : menu->actions()) {
                if (depth == 0) EXPECT_NE(a->menu(), nullptr) << a->text().toStdString();  // schemas
                if (a->menu()) walk(a->menu(), depth + 1);
            }
        };
        walk(properties, 0);
        // A property types its qualified name.
        frame.Caption()->SetCaptionTextString("");
        frame.LoadCaptionControls();
        frame.SetMacroTarget(frame.mmCaptionText);
        QAction* first = nullptr;
        // Takes the first entry without a submenu in depth-first order. Testing first at the top
        // of the loop also stops the outer levels once the inner call has found one.
        std::function<void(QMenu*)> findLeaf = [&](QMenu* menu) {
            for (QAction* a : menu->actions()) {
                if (first) return;
                if (a->menu())
                    findLeaf(a->menu());
                else
                    first = a;
            }
        };
        findLeaf(properties);
        ASSERT_NE(first, nullptr);
        first->trigger();
        EXPECT_TRUE(frame.mmCaptionText->toPlainText().startsWith("%xmp:"));
        // The prefix "%xmp:" is five characters long, so a longer text means that a name follows
        // it.
        EXPECT_GT(frame.mmCaptionText->toPlainText().size(), 5);
    }
    DoneXmpSchemaCatalogue();
}

TEST_F(CaptionDesignerTest, AChosenFontShowsWithItsSize) {
    frame.LoadCaptionControls();
    EXPECT_EQ(frame.dfCaptionsFont->text(), "Arial (8)");
    // The dialog offers the installed families; "Arial" is Liberation Sans here, and choosing that family
    // keeps the name "Arial". Another family becomes the name.
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    const QString arial = QFontInfo(QFont("Arial")).family();
    QString other;
    // Accepts a family only if it resolves to itself, since an alias would come back under another
    // name. The loop has no break, so the last match is used.
    for (const QString& f : families)
        if (f != arial && QFontInfo(QFont(f)).family() == f) other = f;
    ASSERT_FALSE(other.isEmpty());
    struct Case {
        QString family;
        int size;
        QString shown;
    };
    // The second case starts from the font the first one left behind, and it decides the name
    // checked after the loop.
    const Case cases[] = {{arial, 12, "Arial (12)"}, {other, 15, other + " (15)"}};
    for (const Case& c : cases) {
        // The step holds references to the loop variable, which is valid because the click below
        // consumes the step in the same round.
        ui.Steps.push_back([&](QDialog& d) {
            auto& fonts = static_cast<QFontDialog&>(d);
            QFont f(c.family);
            f.setPointSize(c.size);
            f.setItalic(true);
            fonts.setCurrentFont(f);
            static_cast<QDialog&>(fonts).accept();
            return fonts.result();
        });
        frame.pbSelectFont->click();
        EXPECT_EQ(frame.dfCaptionsFont->text().toStdString(), c.shown.toStdString());
        EXPECT_EQ(frame.Caption()->CaptionsFont()->Size(), c.size);
        EXPECT_EQ(frame.dfCaptionsFont->font().pointSizeF(), frame.font().pointSizeF());  // shown at the frame's size
        // Declined: nothing changes.
        frame.pbSelectFont->click();
        EXPECT_EQ(frame.dfCaptionsFont->text().toStdString(), c.shown.toStdString());
    }
    EXPECT_EQ(frame.Caption()->CaptionsFont()->Name(), other.toStdString());
}

// The chooser lists installed families only: "Arial" is not among them, so an untouched OK once turned
// the caption into the dialog's first guess ("Sans Serif", regular).
TEST_F(CaptionDesignerTest, FontChooserAcceptedUnchangedKeepsTheFont) {
    // The same font object is used for all the cases, so the changes made below reach the frame
    // once the controls are loaded again.
    TPersistentFont* f = frame.Caption()->CaptionsFont();
    struct Case {
        const char* name;
        int size;
        int style;
    };
    const Case cases[] = {{"Arial", 7, fsBold}, {"Arial", 14, fsItalic}, {"Liberation Sans", 9, 0}};
    for (const Case& c : cases) {
        f->SetName(c.name);
        f->SetSize(c.size);
        f->SetStyle(c.style);
        frame.LoadCaptionControls();
        QString offered;
        ui.Steps.push_back([&](QDialog& d) {
            // Records the family offered before accepting, because the dialog is not available
            // after the click returns.
            offered = static_cast<QFontDialog&>(d).currentFont().family();
            d.accept();
            return d.result();
        });
        frame.pbSelectFont->click();
        EXPECT_EQ(f->Name(), c.name);
        EXPECT_EQ(f->Size(), c.size) << c.name;
        EXPECT_EQ(f->Style(), c.style) << c.name;
        EXPECT_EQ(frame.dfCaptionsFont->text().toStdString(), QString("%1 (%2)").arg(c.name).arg(c.size).toStdString());
        // The dialog shows the family the name stands for.
        EXPECT_EQ(offered.toStdString(), QFontInfo(QFont(c.name)).family().toStdString()) << c.name;
    }
}

TEST_F(CaptionDesignerTest, TheDialogHandsBackItsCaptionOnlyOnOk) {
    std::unique_ptr<TImageCaption, void (*)(TImageCaption*)> mine(Construct<TImageCaption>(),
                                                                  [](TImageCaption* c) { FreeObject(c); });
    mine->SetCaptionTextString("mine");
    // Plays the part of the caller: it copies its caption into the dialog, runs it, and copies the
    // result back only when it was accepted. The edits are the same for both answers, so the
    // outcome depends on the button alone.
    auto design = [&](bool ok) {
        TdlgImageCaption dialog;
        EXPECT_EQ(dialog.windowTitle(), "Image Caption");
        dialog.Caption()->AssignFrom(mine.get());
        ui.Steps.push_back([ok](QDialog& d) {
            auto& dlg = static_cast<TdlgImageCaption&>(d);
            dlg.show();  // fills the controls
            EXPECT_EQ(dlg.fraCaption->mmCaptionText->toPlainText(), "mine");
            dlg.fraCaption->mmCaptionText->setPlainText("designed");
            dlg.fraCaption->sbBorderEllipse->click();
            (ok ? dlg.pbOK : dlg.pbCancel)->click();
            return dlg.result();
        });
        if (UIServices().ExecModal(dialog) == QDialog::Accepted) mine->AssignFrom(dialog.Caption());
    };
    // Cancel has to come first. The step expects "mine" in the editor on both runs, which holds
    // for the second run only if the first changed nothing.
    design(false);
    EXPECT_EQ(mine->CaptionText(), std::vector<std::string>{"mine"});
    EXPECT_EQ(mine->CaptionsBorder(), bsNone);
    design(true);
    EXPECT_EQ(mine->CaptionText(), std::vector<std::string>{"designed"});
    EXPECT_EQ(mine->CaptionsBorder(), bsEllipse);
}

}  // namespace
}  // namespace vx
