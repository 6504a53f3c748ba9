/*
 * Drives a panel that edits one caption object, caption_, and shows the result drawn over a sample
 * picture. Control changes pass through Edit, which alters caption_ and then redraws;
 * LoadCaptionControls goes the other way and copies caption_ into the controls. The flag loading_
 * separates the two directions: while it is set, Edit ignores what the controls report. The
 * picture is kept twice, as the fitted sample in work_ and as the copy in preview_ that receives
 * the caption. Macro menus reach the caption by typing their text into the text edit, so an
 * inserted macro takes the same path as the keyboard. The controls must exist before they are
 * connected, and loading has to follow construction before the panel shows the caption's values.
 */
#include "app/caption_frame.h"

#include <QApplication>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "framework/public_unit.h"
#include "framework/ui/ui_services.h"
#include "imaging/effect_processor.h"
#include "imaging/image_item.h"
#include "imaging/settings_objects.h"
#include "metadata/macro_params.h"
#include "metadata/tag_dictionary.h"
#include "metadata/xmp_schema_catalogue.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/guard.h"
#include "platform/ui/picture_image.h"

namespace vx {

namespace {

// Fixed size of the preview label, which is also the target size SetSampleBitmap reads back when
// it fits a picture.
constexpr int kPreviewWidth = 320;
constexpr int kPreviewHeight = 240;
// The fill given to the box when "Transparent" is unticked. TColor keeps red in the low byte, so
// 0x800000 is red 0, green 0, blue 128: a dark blue, not a dark red.
constexpr TColor kDefaultFillColor = 0x800000;

// Takes real colours. Markers such as clAutoColor have no meaning as red, green and blue parts, so
// ChooseFontColor swaps that one for white before it calls this.
QColor ToQColor(TColor c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
// Alpha is dropped, as RGB takes three components.
TColor FromQColor(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}

// Makes a button that stays down when clicked. It knows nothing of its neighbours: that one button
// releases another comes from the QButtonGroup it is added to later. The parent owns the button.
QToolButton* Toggle(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setMinimumSize(26, 24);
    return b;
}

// The range also limits what a load can show: with a maximum of 999, a stored 1200 would appear as
// 999. The caption itself keeps 1200, because the change is reported while loading_ is set.
QSpinBox* Spin(QWidget* parent, const char* name, int lo, int hi) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(lo, hi);
    return s;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

QLabel* Label(QWidget* parent, const QString& text) {
    return new QLabel(text, parent);
}

// The fixed entries of a menu: caption and macro.
struct TMacroEntry {
    // Shown in the menu, where a single "&" marks the shortcut letter.
    const char* Caption;
    // Typed into the caption exactly as written here, percent sign included.
    const char* Macro;
};

// Adds a titled submenu and returns it, so that the caller can hang further submenus below the
// fixed entries. The callback arrives by reference but is copied into the slots, since they run
// long after this call has ended.
QMenu* AddEntries(QMenu* parent, const char* title, std::initializer_list<TMacroEntry> entries,
                  const std::function<void(const std::string&)>& type) {
    QMenu* menu = parent->addMenu(QString::fromUtf8(title));
    for (const TMacroEntry& e : entries) {
        QAction* a = menu->addAction(QString::fromUtf8(e.Caption));
        const std::string macro = e.Macro;
        // The action is both sender and context, so the connection goes when the action does.
        QObject::connect(a, &QAction::triggered, a, GuardedSlot([type, macro](bool) { type(macro); }));
    }
    return menu;
}

}  // namespace

// Rebuilds the menu from nothing, so a second call replaces the entries instead of adding to them.
// Given "make", "Artist" and "Make", it offers two entries, Artist first, and a choice types the
// prefix followed by the name.
void FillNameMenu(QMenu* menu, std::vector<std::string> names, const std::string& prefix,
                  const std::function<void(const std::string&)>& type) {
    menu->clear();
    // Alphabetical without regard to case, each name once.
    TStringList sorted;
    // Sorting and the duplicate rule must be set before the names go in: the list applies them as
    // strings are added, and the duplicate rule has no effect on an unsorted list.
    sorted.SetSorted(true);
    sorted.SetDuplicates(dupIgnore);
    sorted.AddStrings(names);
    for (const std::string& name : sorted.Strings()) {
        // An empty name would give a blank entry that types the bare prefix.
        if (name.empty()) continue;
        // The caption is the name as it stands: a doubled "&" shows one.
        QString caption = QString::fromStdString(name);
        caption.replace('&', QStringLiteral("&&"));
        QAction* a = menu->addAction(caption);
        a->setStatusTip(QString::fromStdString(name));
        a->setToolTip(QString::fromStdString(name));
        // Built from the name and not from the caption, so the doubled "&" stays out of the typed
        // text.
        const std::string macro = prefix + name;
        QObject::connect(a, &QAction::triggered, a, GuardedSlot([type, macro](bool) { type(macro); }));
    }
}

// Walks the parameter tree and mirrors it as nested menus, in the tree's own order. Unlike
// FillNameMenu it neither clears the menu nor sorts, so calling it twice on one menu would list
// the entries twice.
void FillXmpMenu(QMenu* menu, const TMacroParams* params, const std::function<void(const std::string&)>& type) {
    // Also ends the recursion for a group that has no child list: its submenu is created and stays
    // empty.
    if (!params) return;
    for (int i = 0; i < params->Count(); ++i) {
        const TMacroParam* p = params->GetItem(i);
        QString caption = QString::fromStdString(p->ParamName());
        caption.replace('&', QStringLiteral("&&"));
        const bool hasChildren = p->SubParams() && p->SubParams()->Count() > 0;
        // Having children is enough to become a submenu, whatever the type says, and a group
        // becomes one even without children. What is left are the leaves, which type a macro.
        if (hasChildren || p->ParamType() == ptGroup) {
            QMenu* sub = menu->addMenu(caption);
            FillXmpMenu(sub, p->SubParams(), type);
            continue;
        }
        QAction* a = menu->addAction(caption);
        // The command goes into the macro, the name into the caption. A command "a:b" is typed as
        // "%xmp:a:b", whatever the entry is called.
        const std::string macro = "%xmp:" + p->ParamCommand();
        QObject::connect(a, &QAction::triggered, a, GuardedSlot([type, macro](bool) { type(macro); }));
    }
}

// Ends with the controls connected but not yet filled: the caption's values, the macro button and
// the first preview come with LoadCaptionControls.
TfraCaption::TfraCaption(QWidget* parent) : QWidget(parent) {
    setObjectName("fraCaption");
    // Made before the controls, because their handlers write straight into it.
    caption_ = Construct<TImageCaption>();
    // Starts as an empty true-colour picture, so the preview code has a valid base even before a
    // sample has been loaded.
    work_.NewImage(0, 0, ifTrueColor);
    BuildControls();
    BuildMacroMenus();
    // Comes last. It dereferences the controls, and with nothing connected earlier, setting ranges
    // and check states while building cannot reach the caption.
    Connect();
}

TfraCaption::~TfraCaption() {
    // Edit tests this flag before it runs a change, which matters because caption_ is gone after
    // the next line while the child widgets are destroyed later, by the base class.
    loading_ = true;  // controls going down may still report changes
    FreeAndNil(caption_);
}

// Creates the controls and lays them out: the settings in a column that takes the spare width, the
// preview at its right. Parents own the widgets, so nothing here is deleted by hand. Values are
// left at their defaults until a load.
void TfraCaption::BuildControls() {
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    outer->addLayout(left, 1);

    // The text.
    auto* textBox = new QGroupBox("Caption Text", this);
    auto* textLayout = new QHBoxLayout(textBox);
    mmCaptionText = new QPlainTextEdit(textBox);
    mmCaptionText->setObjectName("mmCaptionText");
    // With wrapping off, a line seen in the edit is a line of the caption. Wrapping inside the
    // picture is a separate setting, cbWrapText.
    mmCaptionText->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmCaptionText->setFixedHeight(64);
    textLayout->addWidget(mmCaptionText, 1);
    pbMenu = new QToolButton(textBox);
    pbMenu->setObjectName("pbMenu");
    pbMenu->setText("...");
    pbMenu->setToolTip("show input options...");
    // Hidden until SetMacroMenu supplies a menu to open.
    pbMenu->setVisible(false);
    textLayout->addWidget(pbMenu, 0, Qt::AlignTop);
    left->addWidget(textBox);

    // The font.
    auto* fontBox = new QGroupBox("Font", this);
    auto* fontGrid = new QGridLayout(fontBox);
    dfCaptionsFont = new QLineEdit(fontBox);
    dfCaptionsFont->setObjectName("dfCaptionsFont");
    dfCaptionsFont->setReadOnly(true);
    pbSelectFont = new QPushButton("...", fontBox);
    pbSelectFont->setObjectName("pbSelectFont");
    pbSelectFontColor = new QPushButton("Font Color...", fontBox);
    pbSelectFontColor->setObjectName("pbSelectFontColor");
    cbSmartColor = Check(fontBox, "cbSmartColor", "Smart font color");
    cbTransparentFont = Check(fontBox, "cbTransparentFont", "Transparent");
    cbOutlined = Check(fontBox, "cbOutlined", "Use font outline");
    lblOutlineWidth = Label(fontBox, "Outline Width");
    lblOutlineWidth->setObjectName("lblOutlineWidth");
    seOutlineWidth = Spin(fontBox, "seOutlineWidth", 0, 999);
    lblOutlineColor = Label(fontBox, "Outline Color");
    lblOutlineColor->setObjectName("lblOutlineColor");
    cmbOutlineColor = new TColorCombo(fontBox);
    cmbOutlineColor->setObjectName("cmbOutlineColor");
    fontGrid->addWidget(dfCaptionsFont, 0, 0, 1, 3);
    fontGrid->addWidget(pbSelectFont, 0, 3);
    fontGrid->addWidget(pbSelectFontColor, 1, 0);
    fontGrid->addWidget(cbSmartColor, 1, 1);
    fontGrid->addWidget(cbTransparentFont, 1, 2, 1, 2);
    fontGrid->addWidget(cbOutlined, 2, 0);
    fontGrid->addWidget(lblOutlineWidth, 2, 1);
    fontGrid->addWidget(seOutlineWidth, 2, 2, 1, 2);
    fontGrid->addWidget(lblOutlineColor, 3, 1);
    fontGrid->addWidget(cmbOutlineColor, 3, 2, 1, 2);
    left->addWidget(fontBox);

    // The box.
    auto* box = new QGroupBox("Caption Box", this);
    auto* boxGrid = new QGridLayout(box);
    boxGrid->addWidget(Label(box, "Caption Fill Color"), 0, 0);
    cmbCaptionsColor = new TColorCombo(box, true);
    cmbCaptionsColor->setObjectName("cmbCaptionsColor");
    boxGrid->addWidget(cmbCaptionsColor, 0, 1);
    cbNoCaptionColor = Check(box, "cbNoCaptionColor", "Transparent");
    boxGrid->addWidget(cbNoCaptionColor, 0, 2);
    boxGrid->addWidget(Label(box, "Border"), 1, 0);
    auto* borderRow = new QHBoxLayout;
    sbBorderRounded = Toggle(box, "sbBorderRounded", "Rounded", "rounded rectangle");
    sbBorderRect = Toggle(box, "sbBorderRect", "Rectangle", "rectangle");
    sbBorderEllipse = Toggle(box, "sbBorderEllipse", "Ellipse", "ellipse");
    sbBorderNone = Toggle(box, "sbBorderNone", "None", "no border");
    borders_ = new QButtonGroup(this);
    // Numbers the buttons 0 to 3 in list order. Connect casts the number to TBorderStyle and
    // LoadCaptionControls looks a button up by the style's value, so this list and that
    // enumeration must stay in the same order.
    int id = 0;
    for (QToolButton* b : {sbBorderRounded, sbBorderRect, sbBorderEllipse, sbBorderNone}) {
        borders_->addButton(b, id++);
        borderRow->addWidget(b);
    }
    borderRow->addStretch(1);
    boxGrid->addLayout(borderRow, 1, 1, 1, 2);
    boxGrid->addWidget(Label(box, "Border Width"), 2, 0);
    seCaptionsBorderWidth = Spin(box, "seCaptionsBorderWidth", 0, 999);
    boxGrid->addWidget(seCaptionsBorderWidth, 2, 1);
    boxGrid->addWidget(Label(box, "Border Color"), 3, 0);
    cmbCaptionsBordersColor = new TColorCombo(box);
    cmbCaptionsBordersColor->setObjectName("cmbCaptionsBordersColor");
    boxGrid->addWidget(cmbCaptionsBordersColor, 3, 1);
    boxGrid->addWidget(Label(box, "Inner Spacing"), 4, 0);
    seSpacing = Spin(box, "seSpacing", 0, 999);
    boxGrid->addWidget(seSpacing, 4, 1);
    left->addWidget(box);

    // Placement and options.
    auto* place = new QGroupBox("Position", this);
    auto* placeGrid = new QGridLayout(place);
    // A three by three grid in which the middle row has just its centre: there is no button for
    // the middle of the left or right edge.
    auto* anchors = new QGridLayout;
    sbUpperLeft = Toggle(place, "sbUpperLeft", QString::fromUtf8("\u2196"), "upper left");
    sbUpperCentered = Toggle(place, "sbUpperCentered", QString::fromUtf8("\u2191"), "upper centred");
    sbUpperRight = Toggle(place, "sbUpperRight", QString::fromUtf8("\u2197"), "upper right");
    sbCentered = Toggle(place, "sbCentered", QString::fromUtf8("\u25CF"), "centred");
    sbLowerLeft = Toggle(place, "sbLowerLeft", QString::fromUtf8("\u2199"), "lower left");
    sbLowerCentered = Toggle(place, "sbLowerCentered", QString::fromUtf8("\u2193"), "lower centred");
    sbLowerRight = Toggle(place, "sbLowerRight", QString::fromUtf8("\u2198"), "lower right");
    anchors->addWidget(sbUpperLeft, 0, 0);
    anchors->addWidget(sbUpperCentered, 0, 1);
    anchors->addWidget(sbUpperRight, 0, 2);
    anchors->addWidget(sbCentered, 1, 1);
    anchors->addWidget(sbLowerLeft, 2, 0);
    anchors->addWidget(sbLowerCentered, 2, 1);
    anchors->addWidget(sbLowerRight, 2, 2);
    // Here the ids are the enumeration values themselves, so the order of these calls is free. The
    // group is exclusive by default, which keeps one position pressed at a time.
    positions_ = new QButtonGroup(this);
    positions_->addButton(sbUpperLeft, olUpperLeft);
    positions_->addButton(sbLowerLeft, olLowerLeft);
    positions_->addButton(sbUpperRight, olUpperRight);
    positions_->addButton(sbLowerRight, olLowerRight);
    positions_->addButton(sbCentered, olCentered);
    positions_->addButton(sbUpperCentered, olUpperCentered);
    positions_->addButton(sbLowerCentered, olLowerCentered);
    placeGrid->addLayout(anchors, 0, 0, 3, 1);
    placeGrid->addWidget(Label(place, "Offset X"), 0, 1);
    // The lower limit of 0 is a starting value. SetOffsetLimits lowers it for positions that are
    // centred along an axis and raises it again for the others.
    seCaptionOffsetX = Spin(place, "seCaptionOffsetX", 0, kMaxCaptionOffset);
    placeGrid->addWidget(seCaptionOffsetX, 0, 2);
    placeGrid->addWidget(Label(place, "Offset Y"), 1, 1);
    seCaptionOffsetY = Spin(place, "seCaptionOffsetY", 0, kMaxCaptionOffset);
    placeGrid->addWidget(seCaptionOffsetY, 1, 2);
    placeGrid->addWidget(Label(place, "Rotation"), 2, 1);
    cmbRotate = new QComboBox(place);
    cmbRotate->setObjectName("cmbRotate");
    // The order carries the meaning: the handler multiplies the index by 90, and loading turns 90,
    // 180 and 270 back into indexes 1, 2 and 3.
    cmbRotate->addItems({"0", "90", "180", "270"});
    placeGrid->addWidget(cmbRotate, 2, 2);
    left->addWidget(place);

    auto* options = new QHBoxLayout;
    cbWatermark = Check(this, "cbWatermark", "Watermarked");
    cbRelative = Check(this, "cbRelative", "Use Relative Sizes");
    cbWrapText = Check(this, "cbWrapText", "Wrap Text");
    cbEnabled = Check(this, "cbEnabled", "Enabled");
    pbAlignLeft = Toggle(this, "pbAlignLeft", "Left", "align left");
    pbAlignCenter = Toggle(this, "pbAlignCenter", "Center", "centre");
    pbAlignRight = Toggle(this, "pbAlignRight", "Right", "align right");
    alignments_ = new QButtonGroup(this);
    // As with the positions, the id is the TAlignment value, which the click handler casts back.
    alignments_->addButton(pbAlignLeft, taLeftJustify);
    alignments_->addButton(pbAlignCenter, taCenter);
    alignments_->addButton(pbAlignRight, taRightJustify);
    for (QWidget* w : std::initializer_list<QWidget*>{cbWatermark, cbRelative, cbWrapText, cbEnabled})
        options->addWidget(w);
    options->addStretch(1);
    left->addLayout(options);
    auto* alignment = new QHBoxLayout;
    alignment->addWidget(Label(this, "Alignment"));
    for (QToolButton* b : {pbAlignLeft, pbAlignCenter, pbAlignRight}) alignment->addWidget(b);
    alignment->addStretch(1);
    left->addLayout(alignment);
    left->addStretch(1);

    imgSample = new QLabel(this);
    imgSample->setObjectName("imgSample");
    // A fixed size lets SetSampleBitmap use the label's width and height before the window has
    // been laid out.
    imgSample->setFixedSize(kPreviewWidth, kPreviewHeight);
    imgSample->setAlignment(Qt::AlignCenter);
    imgSample->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(imgSample, 0, Qt::AlignTop);
}

// Builds one popup menu from fixed entries and from names read out of the tag tables and the XMP
// catalogue. The names are read once, at construction, so later changes to those sources do not
// show up in this menu.
void TfraCaption::BuildMacroMenus() {
    pmVars = new QMenu(this);
    pmVars->setObjectName("pmVars");
    // Shared by the entries below. It does not say where the text goes: InsertMacroText uses the
    // widget remembered when the menu was opened.
    const auto type = [this](const std::string& macro) { InsertMacroText(macro); };
    AddEntries(pmVars, "&Image",
               {{"&Image Name", "%ImageName"},
                {"&Image Description", "%ImageDescription"},
                {"&Image Photodate", "%ImagePhotoDate"},
                {"&Image Copyright", "%ImageCopyright"},
                {"File Name (Original filename)", "%FileName"},
                {"File Extension (Original file extension)", "%FileExtension"},
                {"&File Size", "%ImageFileSize"},
                {"File Date Stamp", "%ImageFileStamp"},
                {"&Image Dimension (width x height)", "%ImageDimension"},
                {"&Image Width", "%ImageWidth"},
                {"&Image Height", "%ImageHeight"},
                {"%ImageNumber (Sequence number)", "%ImageNumber"}},
               type);
    // The captions repeat the macro because its length is the choice being made: "%d" has one or
    // two digits, "%dd" has two.
    AddEntries(pmVars, "&Date/Time",
               {{"%d (day; 1 or 2 positions)", "%d"},
                {"%dd (day; 2 positions)", "%dd"},
                {"%m (month; 1 or 2 positions)", "%m"},
                {"%mm (month; 2 positions)", "%mm"},
                {"%mmm (month; short name)", "%mmm"},
                {"%yy (year; 2 positions)", "%yy"},
                {"%yyyy (year; 4 positions)", "%yyyy"},
                {"%h (hour; 1 or 2 positions)", "%h"},
                {"%hh (hour; 2 positions)", "%hh"},
                {"%n (minute; 1 or 2 positions)", "%n"},
                {"%nn (minute; 2 positions)", "%nn"},
                {"%s (second; 1 or 2 positions)", "%s"},
                {"%ss (second; 2 positions)", "%ss"},
                {"%am (AM or PM)", "%am"}},
               type);
    // The returned submenu is kept, since the tag lists are added beneath the fixed entries.
    QMenu* exif = AddEntries(pmVars, "&Exif",
                             {{"&If Exif Exists", "%EXIFExists"},
                              {"&End If Exif Exists", "%/EXIFExists"},
                              {"&If Not Exif Exists", "%NotEXIFExists"},
                              {"&End If Not Exif Exists", "%/NotEXIFExists"},
                              {"&Short Exif", "%ImageEXIF"},
                              {"Camera Make (camera brand)", "%exif:Make"},
                              {"Camera Model", "%exif:Model"},
                              {"ISO Value", "%exif:ISOSpeedRatings"},
                              {"Exposure", "%exif:ExposureTime"},
                              {"Focal Length", "%exif:FocalLength"},
                              {"F-Number", "%exif:FNumber"},
                              {"Flash Used?", "%exif:Flash"},
                              {"&Lens Information", "%exif:LensInformation"}},
                             type);
    // One vector serves the lists in turn, which is why it is cleared between them: the listing
    // functions add to what is there.
    std::vector<std::string> names;
    ListExifTagNames(&names);
    FillNameMenu(exif->addMenu("&Exif Information"), names, "%exif:", type);
    names.clear();
    // Three tables are gathered into one list, and FillNameMenu drops the names they share. The
    // macro prefix is the same as for Nikon below, so the typed text does not tell from which
    // maker's menu it came.
    ListTagNames(CanonTagTable, &names);
    ListTagNames(CanonSettingsTagTable, &names);
    ListTagNames(CanonShotInfoTagTable, &names);
    FillNameMenu(exif->addMenu("&Canon Maker Notes"), names, "%exifmakernote:", type);
    names.clear();
    ListTagNames(NikonType23TagTable, &names);
    FillNameMenu(exif->addMenu("&Nikon Maker Notes"), names, "%exifmakernote:", type);

    QMenu* iptc = AddEntries(pmVars, "&IPTC",
                             {{"&If IPTC Exists", "%IPTCExists"},
                              {"&End If IPTC Exists", "%/IPTCExists"},
                              {"&If not IPTC Exists", "%NotIPTCExists"},
                              {"&End If not IPTC Exists", "%/NotIPTCExists"}},
                             type);
    names.clear();
    ListIptcTagNames(&names);
    FillNameMenu(iptc->addMenu("&Iptc Information"), names, "%iptc:", type);

    QMenu* xmp = AddEntries(pmVars, "&XMP",
                            {{"&If XMP Exists", "%XMPExists"},
                             {"&End If XMP Exists", "%/XMPExists"},
                             {"&If not XMP Exists", "%NotXMPExists"},
                             {"&End If not XMP Exists", "%/NotXMPExists"}},
                            type);
    QMenu* properties = xmp->addMenu("&XMP Properties");
    properties->setObjectName("mnuXmpProperties");
    // The catalogue has to be set up before the frame is constructed. Without it the submenu
    // remains, but empty.
    if (XMPSchemaCatalogue) FillXmpMenu(properties, XMPSchemaCatalogue->Params, type);

    // Typed in the case of the macro language's own names: its replacement only starts when a name occurs
    // with that case, so "%PersonalEmail" alone would stay in the picture.
    AddEntries(pmVars, "&Personal Info",
               {{"&Your Name", "%PersonalName"},
                {"&Your E-Mail Address", "%PersonalEMail"},
                {"&Your Web Site", "%PersonalWebsite"},
                {"&Your Phone Number", "%PersonalPhone"},
                {"&Your Address", "%PersonalAddress"},
                {"&Your Company", "%PersonalCompany"},
                {"&Your Notes", "%PersonalNotes"}},
               type);
}

// The gate between the controls and the caption. Qt reports a value set by code just as it reports
// one set by the user, so without the test a load would write half-filled controls back into the
// caption. The preview is redrawn after the change, never before it.
void TfraCaption::Edit(const std::function<void()>& change) {
    if (loading_) return;
    change();
    UpdateCaptionPreview();
}

// Ties the controls to the caption. Plain settings go through Edit; the two font buttons open
// dialogs and do their own updating. Button groups use idClicked, which Qt emits for clicks and
// not for setChecked, so loading does not set them off.
void TfraCaption::Connect() {
    connect(mmCaptionText, &QPlainTextEdit::textChanged, this, GuardedSlot([this] {
                // Runs on each text change, including the single characters typed by
                // InsertMacroText. The plain text separates lines with "\n", matching how
                // LoadCaptionControls joins them.
                Edit([this] { caption_->SetCaptionTextString(mmCaptionText->toPlainText().toStdString()); });
            }));
    // With this policy Qt sends a signal instead of opening the edit's own context menu, so a
    // right click shows nothing as long as no macro menu is set.
    mmCaptionText->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mmCaptionText, &QWidget::customContextMenuRequested, this, GuardedSlot([this](const QPoint& at) {
                if (macroMenu_) PopupMacroMenu(mmCaptionText, mmCaptionText->mapToGlobal(at));
            }));
    // The target is the text edit and not the button, as the button is merely where the menu was
    // asked for.
    connect(pbMenu, &QToolButton::clicked, this,
            GuardedSlot([this](bool) { PopupMacroMenu(mmCaptionText, QCursor::pos()); }));
    connect(pbSelectFont, &QPushButton::clicked, this, GuardedSlot([this](bool) { ChooseFont(); }));
    connect(pbSelectFontColor, &QPushButton::clicked, this, GuardedSlot([this](bool) { ChooseFontColor(); }));
    // Turning the option off gives white. A colour chosen before it was turned on is not brought
    // back.
    connect(cbSmartColor, &QCheckBox::toggled, this, GuardedSlot([this](bool on) {
                Edit([this, on] { caption_->CaptionsFont()->SetColor(on ? clAutoColor : clWhite); });
            }));
    connect(cbTransparentFont, &QCheckBox::toggled, this,
            GuardedSlot([this](bool on) { Edit([this, on] { caption_->SetTransparentFont(on); }); }));
    cmbCaptionsColor->OnChange = [this](TColor c) {
        Guarded([&] {
            Edit([this, c] {
                caption_->SetCaptionsColor(c);
                // Ticking or unticking the box would run its own handler. Without the flag,
                // picking red while "Transparent" is ticked would untick it, and that handler
                // would then replace the red with kDefaultFillColor. The old flag value is
                // restored rather than cleared, so the block does not depend on how it was
                // entered.
                const bool was = loading_;
                loading_ = true;
                cbNoCaptionColor->setChecked(c == clNone);
                loading_ = was;
            });
        });
    };
    // Unticking sets the fixed default fill, not the colour in use before the box was ticked.
    connect(cbNoCaptionColor, &QCheckBox::toggled, this, GuardedSlot([this](bool on) {
                Edit([this, on] {
                    caption_->SetCaptionsColor(on ? clNone : kDefaultFillColor);
                    // Read back from the caption, so the combo shows what was really stored.
                    cmbCaptionsColor->SetSelected(caption_->CaptionsColor());
                });
            }));
    // A click on the button already pressed is reported as well, so the handlers must cope with an
    // unchanged value.
    connect(borders_, &QButtonGroup::idClicked, this,
            GuardedSlot([this](int border) { Edit([this, border] { SetBorder(TBorderStyle(border)); }); }));
    connect(seCaptionsBorderWidth, &QSpinBox::valueChanged, this,
            GuardedSlot([this](int v) { Edit([this, v] { caption_->SetCaptionsBorderWidth(v); }); }));
    cmbCaptionsBordersColor->OnChange = [this](TColor c) {
        Guarded([&] { Edit([this, c] { caption_->SetCaptionsBorderColor(c); }); });
    };
    connect(seSpacing, &QSpinBox::valueChanged, this,
            GuardedSlot([this](int v) { Edit([this, v] { caption_->SetCaptionSpacing(v); }); }));
    connect(positions_, &QButtonGroup::idClicked, this,
            GuardedSlot([this](int position) { Edit([this, position] { SetPosition(TOffSetLocation(position)); }); }));
    connect(seCaptionOffsetX, &QSpinBox::valueChanged, this,
            GuardedSlot([this](int v) { Edit([this, v] { caption_->SetCaptionOffsetX(v); }); }));
    connect(seCaptionOffsetY, &QSpinBox::valueChanged, this,
            GuardedSlot([this](int v) { Edit([this, v] { caption_->SetCaptionOffsetY(v); }); }));
    // Qt passes -1 when nothing is selected; that counts as index 0, no rotation. Index 3 gives
    // 270 degrees.
    connect(cmbRotate, &QComboBox::currentIndexChanged, this, GuardedSlot([this](int index) {
                Edit([this, index] { caption_->SetRotation(90.0 * std::max(index, 0)); });
            }));
    connect(cbWatermark, &QCheckBox::toggled, this,
            GuardedSlot([this](bool on) { Edit([this, on] { caption_->SetWatermarked(on); }); }));
    connect(cbRelative, &QCheckBox::toggled, this,
            GuardedSlot([this](bool on) { Edit([this, on] { caption_->SetRelativeSizes(on); }); }));
    // The outline controls follow the caption's state, so it has to be set before they are
    // updated.
    connect(cbOutlined, &QCheckBox::toggled, this, GuardedSlot([this](bool on) {
                Edit([this, on] {
                    caption_->SetOutlined(on);
                    EnableOutlineControls();
                });
            }));
    connect(seOutlineWidth, &QSpinBox::valueChanged, this,
            GuardedSlot([this](int v) { Edit([this, v] { caption_->SetOutlineWidth(v); }); }));
    cmbOutlineColor->OnChange = [this](TColor c) {
        Guarded([&] { Edit([this, c] { caption_->SetOutlineColor(c); }); });
    };
    connect(cbWrapText, &QCheckBox::toggled, this,
            GuardedSlot([this](bool on) { Edit([this, on] { caption_->SetWordWrap(on); }); }));
    connect(alignments_, &QButtonGroup::idClicked, this, GuardedSlot([this](int alignment) {
                Edit([this, alignment] { caption_->SetTextAlignment(TAlignment(alignment)); });
            }));
    connect(cbEnabled, &QCheckBox::toggled, this,
            GuardedSlot([this](bool on) { Edit([this, on] { caption_->SetEnabled(on); }); }));
    // The custom colour dialog shared by the three combos. An empty result means the user
    // cancelled, which keeps that case apart from any colour, black included.
    const auto chooseColour = [this](TColor current) -> std::optional<TColor> {
        QColorDialog dialog(ToQColor(current), this);
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        if (UIServices().ExecModal(dialog) != QDialog::Accepted) return std::nullopt;
        return FromQColor(dialog.selectedColor());
    };
    for (TColorCombo* combo : {cmbCaptionsColor, cmbCaptionsBordersColor, cmbOutlineColor})
        combo->OnChooseCustom = chooseColour;
}

// Fits the offset limits to the caption's current position, so the position must be stored first.
// A centred axis can move both ways; from a corner or edge the offset counts inwards from 0. Upper
// and lower centred therefore allow a negative X but not a negative Y, and full centring allows
// both.
void TfraCaption::SetOffsetLimits() {
    const TOffSetLocation p = caption_->CaptionsPosition();
    const int minX = p == olCentered || p == olUpperCentered || p == olLowerCentered ? -kMaxCaptionOffset : 0;
    const int minY = p == olCentered ? -kMaxCaptionOffset : 0;
    // Raising a minimum can change the value shown, which the spin box then reports. The previous
    // flag is put back at the end because LoadCaptionControls calls this in the middle of its own
    // load and still needs the flag set.
    const bool was = loading_;
    loading_ = true;
    // The minimum must change before the value is set. With the old limit of 0 still in place, a
    // stored offset of -30 would be shown as 0.
    seCaptionOffsetX->setMinimum(minX);
    seCaptionOffsetY->setMinimum(minY);
    // An offset below its new minimum is raised to it, in the caption as in the edit.
    if (caption_->CaptionOffsetX() < minX) caption_->SetCaptionOffsetX(minX);
    // For example, going from centred with Y at -30 to upper centred makes the minimum 0, and the
    // stored Y becomes 0 too.
    if (caption_->CaptionOffsetY() < minY) caption_->SetCaptionOffsetY(minY);
    seCaptionOffsetX->setValue(caption_->CaptionOffsetX());
    seCaptionOffsetY->setValue(caption_->CaptionOffsetY());
    loading_ = was;
}

// Moving onto a centred axis resets the offset along it, as a distance from an edge means nothing
// there. Upper and lower centred clear X and keep Y; full centring clears both.
void TfraCaption::SetPosition(TOffSetLocation position) {
    // Compared before the new position is stored. Clicking the pressed button again is no change,
    // so offsets the user has set are kept.
    const bool changes = caption_->CaptionsPosition() != position;
    if (changes && (position == olUpperCentered || position == olLowerCentered)) caption_->SetCaptionOffsetX(0);
    if (changes && position == olCentered) {
        caption_->SetCaptionOffsetX(0);
        caption_->SetCaptionOffsetY(0);
    }
    caption_->SetCaptionsPosition(position);
    SetOffsetLimits();
    // Reloads the controls and leaves loading_ cleared. That suits this caller, since Edit runs a
    // change only when the flag is already clear.
    LoadCaptionControls();
}

// Without a border the inner spacing is zeroed as well, in the caption and in its spin box.
// Choosing a border again does not bring the old spacing back.
void TfraCaption::SetBorder(TBorderStyle border) {
    caption_->SetCaptionsBorder(border);
    if (border != bsNone) return;
    caption_->SetCaptionSpacing(0);
    const bool was = loading_;
    // The spacing is already stored, so the spin box is updated silently; otherwise its report
    // would start a second edit and redraw within this one.
    loading_ = true;
    seSpacing->setValue(0);
    loading_ = was;
}

// Presents the font as a sample and as text: a 12 point Arial reads "Arial (12)". The size appears
// in the text alone, so a large caption font cannot outgrow the line.
void TfraCaption::ShowFont() {
    const TPersistentFont* f = caption_->CaptionsFont();
    // The caption's face at the frame's own size, in the window-text colour.
    QFont shown(QString::fromStdString(f->Name()));
    shown.setPointSizeF(font().pointSizeF());
    // Style is a set of bits, and each attribute is tested on its own.
    shown.setBold(f->Style() & fsBold);
    shown.setItalic(f->Style() & fsItalic);
    shown.setUnderline(f->Style() & fsUnderline);
    shown.setStrikeOut(f->Style() & fsStrikeOut);
    dfCaptionsFont->setFont(shown);
    QPalette pal = dfCaptionsFont->palette();
    pal.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    dfCaptionsFont->setPalette(pal);
    dfCaptionsFont->setText(QString::fromStdString(f->Name()) + " (" + QString::number(f->Size()) + ")");
}

// Goes by the caption and not by the checkbox, so it gives the same result from the click handler
// and from a load.
void TfraCaption::EnableOutlineControls() {
    const bool on = caption_->Outlined();
    for (QWidget* w :
         std::initializer_list<QWidget*>{seOutlineWidth, cmbOutlineColor, lblOutlineWidth, lblOutlineColor}) {
        w->setEnabled(on);
        QPalette pal = w->palette();
        // The background is set by hand to white or the frame's button colour, so the disabled
        // fields also look inactive.
        pal.setColor(QPalette::Base, on ? QColor(Qt::white) : palette().color(QPalette::Button));
        w->setPalette(pal);
    }
}

// Copies the caption into the controls, then draws the preview. It is to be called after
// construction and whenever the caption has been changed from outside the controls. The flag is
// cleared at the end, not restored, so it should not be called from within another load.
void TfraCaption::LoadCaptionControls() {
    loading_ = true;
    try {
        // First, because the offset boxes filled further down would otherwise cut negative values
        // at the limits of the previous position.
        SetOffsetLimits();
        QStringList lines;
        for (const std::string& line : caption_->CaptionText()) lines << QString::fromStdString(line);
        mmCaptionText->setPlainText(lines.join('\n'));
        cmbCaptionsColor->SetSelected(caption_->CaptionsColor());
        ShowFont();
        cbTransparentFont->setChecked(caption_->TransparentFont());
        cbSmartColor->setChecked(caption_->CaptionsFont()->Color() == clAutoColor);
        // A value without a button gives null here; the button pressed before then stays pressed.
        if (QAbstractButton* b = positions_->button(caption_->CaptionsPosition())) b->setChecked(true);
        if (QAbstractButton* b = borders_->button(caption_->CaptionsBorder())) b->setChecked(true);
        cmbCaptionsBordersColor->SetSelected(caption_->CaptionsBorderColor());
        seCaptionsBorderWidth->setValue(caption_->CaptionsBorderWidth());
        seSpacing->setValue(caption_->CaptionSpacing());
        // Reads the combo, so it relies on the fill colour having been selected above.
        cbNoCaptionColor->setChecked(cmbCaptionsColor->Selected() == clNone);
        seCaptionOffsetX->setValue(caption_->CaptionOffsetX());
        seCaptionOffsetY->setValue(caption_->CaptionOffsetY());
        const double r = caption_->Rotation();
        // Exact comparison works because 90, 180 and 270 have exact double values. Another angle,
        // say 45, is shown as "0", but the caption keeps 45 until a different entry is picked.
        cmbRotate->setCurrentIndex(r == 90.0 ? 1 : r == 180.0 ? 2 : r == 270.0 ? 3 : 0);
        cbWatermark->setChecked(caption_->Watermarked());
        cbRelative->setChecked(caption_->RelativeSizes());
        cbOutlined->setChecked(caption_->Outlined());
        cmbOutlineColor->SetSelected(caption_->OutlineColor());
        seOutlineWidth->setValue(caption_->OutlineWidth());
        EnableOutlineControls();
        cbWrapText->setChecked(caption_->WordWrap());
        cbEnabled->setChecked(caption_->Enabled());
        // The built-in menu is a fallback: one set earlier through SetMacroMenu is left alone.
        if (!macroMenu_) SetMacroMenu(pmVars);
        const TAlignment a = caption_->TextAlignment();
        (a == taLeftJustify ? pbAlignLeft : a == taCenter ? pbAlignCenter : pbAlignRight)->setChecked(true);
        // Called directly, since the changes above were ignored by Edit and so caused no redraw.
        UpdateCaptionPreview();
    } catch (...) {
        // If the flag stayed set after an exception, the controls would go on working while none
        // of their changes reached the caption.
        loading_ = false;
        throw;
    }
    loading_ = false;
}

// Replaces the picture behind the preview. Nothing is redrawn here; the new sample appears with
// the next UpdateCaptionPreview. An empty picture cancels the current sample, and that same update
// then loads the standard one.
void TfraCaption::SetSampleBitmap(const TGraphic& picture) {
    if (picture.Width() <= 0 || picture.Height() <= 0) {
        sampleSet_ = false;
        return;
    }
    // Fitted into the preview, keeping the proportions, through a temporary item and processor.
    std::unique_ptr<TImageItem, void (*)(TImageItem*)> item(Construct<TImageItem>(),
                                                            [](TImageItem* i) { FreeObject(i); });
    // The item takes ownership of its picture and the resize alters it, so the caller's picture is
    // copied first.
    auto copy = std::make_unique<TDibGraphic>();
    copy->Assign(picture);
    item->SetPicture(std::move(copy));
    // Objects made by Construct go back through FreeObject, hence the deleter. It also runs if the
    // resize throws.
    std::unique_ptr<TResizeSettings, void (*)(TResizeSettings*)> settings(Construct<TResizeSettings>(),
                                                                          [](TResizeSettings* r) { FreeObject(r); });
    settings->Width = imgSample->width();
    settings->Height = imgSample->height();
    settings->Proportional = false;
    settings->MaintainRatio = true;
    TEffectProcessor processor;
    processor.Resize(item.get(), settings.get());
    // Copied out because the item and its picture are released when the function returns.
    work_.Assign(*item->Picture());
    if (work_.ImageFormat() != ifTrueColor) work_.ConvertTo(ifTrueColor);
    sampleSet_ = true;
}

// Draws the caption on a fresh copy of the sample. If no sample could be loaded, sampleSet_ stays
// false and the next call tries again.
void TfraCaption::UpdateCaptionPreview() {
    if (work_.ImageFormat() != ifTrueColor) work_.ConvertTo(ifTrueColor);
    if (!sampleSet_) {
        TDibGraphic sample;
        LoadSampleImage(&sample);
        SetSampleBitmap(sample);
    }
    // Drawing on work_ itself would pile up captions, with the old one still visible beneath the
    // new one after each edit.
    preview_.Assign(work_);
    caption_->Draw(&preview_);
    // An empty picture becomes a null pixmap, which clears the label.
    imgSample->setPixmap(preview_.Empty() ? QPixmap() : QPixmap::fromImage(PictureToImage(preview_)));
    // Paints at once instead of waiting for the event loop, so the preview keeps up with a run of
    // quick changes.
    imgSample->repaint();
}

// Null is allowed and switches the feature off: the button disappears and a right click on the
// text does nothing.
void TfraCaption::SetMacroMenu(QMenu* menu) {
    macroMenu_ = menu;
    pbMenu->setVisible(menu != nullptr);
}

void TfraCaption::PopupMacroMenu(QWidget* target, const QPoint& at) {
    if (!macroMenu_) return;
    // Stored before the menu opens, because popup returns immediately and the chosen action runs
    // later, when this call is over.
    macroTarget_ = target;
    macroMenu_->popup(at);
}

// Imitates typing, so the text lands at the caret, replaces a selection and reaches the caption
// through the edit's own change signal. "%d" becomes two key events, "%" and "d". Splitting by
// code point keeps a character outside the basic plane in one event instead of two halves.
void TfraCaption::InsertMacroText(const std::string& text) {
    QWidget* target = macroTarget_;
    if (!target) return;
    // One key per character, typed at the caret.
    for (const uint ch : QString::fromStdString(text).toUcs4()) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&ch), 1);
        // The key code is 0 and the text alone matters. The event must come from new, since the Qt
        // queue takes ownership and deletes it after delivery.
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, one));
    }
    // Delivers the keys before returning, so the text is in place when this call ends. Other
    // waiting events are handled here too.
    QCoreApplication::processEvents();
}

// Edits the font in a dialog and writes it back only when accepted. It bypasses Edit, so it
// refreshes the font line and the preview itself.
void TfraCaption::ChooseFont() {
    const TPersistentFont* f = caption_->CaptionsFont();
    QFont current(QString::fromStdString(f->Name()));
    // Qt refuses point sizes below 1, so a smaller stored size opens the dialog at 1.
    current.setPointSize(std::max(f->Size(), 1));
    current.setBold(f->Style() & fsBold);
    current.setItalic(f->Style() & fsItalic);
    current.setUnderline(f->Style() & fsUnderline);
    current.setStrikeOut(f->Style() & fsStrikeOut);
    // The chooser lists installed families only ("Arial" is Liberation Sans here): offer the one the name
    // stands for, and keep the caption's own name when that family comes back.
    const QString resolved = QFontInfo(current).family();
    current.setFamily(resolved);
    QFontDialog dialog(current, this);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (UIServices().ExecModal(dialog) != QDialog::Accepted) return;
    const QFont chosen = dialog.selectedFont();
    TPersistentFont* target = caption_->CaptionsFont();
    // If the caption says "Arial" and that resolves to Liberation Sans, accepting the dialog with
    // just bold added keeps the name "Arial". The name is replaced only when another family was
    // picked.
    if (chosen.family() != resolved) target->SetName(chosen.family().toStdString());
    // Qt returns -1 for a font measured in pixels; the caption's size is then left as it was.
    if (chosen.pointSize() > 0) target->SetSize(chosen.pointSize());
    // The four bits are rebuilt from the dialog, so an attribute switched off there is removed
    // here.
    target->SetStyle((chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0) |
                     (chosen.underline() ? fsUnderline : 0) | (chosen.strikeOut() ? fsStrikeOut : 0));
    ShowFont();
    UpdateCaptionPreview();
}

// The automatic colour is a marker and not a colour to start from, so the dialog opens on white in
// that case.
void TfraCaption::ChooseFontColor() {
    QColorDialog dialog(
        ToQColor(caption_->CaptionsFont()->Color() == clAutoColor ? clWhite : caption_->CaptionsFont()->Color()), this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (UIServices().ExecModal(dialog) != QDialog::Accepted) return;
    caption_->CaptionsFont()->SetColor(FromQColor(dialog.selectedColor()));
    // Choosing a colour ends the automatic mode, so the box has to be unticked. Without the flag
    // its handler would answer by setting the font to white, losing the colour just chosen.
    loading_ = true;
    cbSmartColor->setChecked(caption_->CaptionsFont()->Color() == clAutoColor);
    loading_ = false;
    UpdateCaptionPreview();
}

}  // namespace vx
