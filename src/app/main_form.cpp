/*
 * Builds the main window's controls and menus by hand, at fixed pixel places and without layouts,
 * and later fits them to the window's size. SetUp runs first and fills the members that the other
 * methods use; AttachTable then gives the grid its model, and LayOutControls computes places and
 * widths from the size the window has. Small helpers make a control, name it and size it in one
 * step, growing it where a caption or number needs more room. No signal is connected here.
 */
#include "app/main_form.h"

#include <QMenuBar>
#include <QStandardItemModel>
#include <QStyle>
#include <algorithm>
#include <initializer_list>

#include "app/window_font.h"
#include "app/window_texts.h"
#include "core/setting_keys.h"

namespace quillarno {
namespace {

using K = MessageKind;

// The designed client height below the menu bar: the central area and the 19-pixel status bar.
constexpr int kDesignedWidth = 353;
// Of these 314 pixels, 295 are left for the central area once the status bar has its 19.
constexpr int kDesignedHeight = 314;
constexpr int kStatusBarHeight = 19;
// The play-rate column and header section keep their designed widths.
constexpr int kPercentSectionWidth = 60;
// Four pixels wider than its header section: at the designed width the columns take 291 + 64 = 355
// of the grid's 351 pixels, and the excess runs off at the right.
constexpr int kPercentColumnWidth = 64;

template <typename T>
T* Named(T* object, const char* name) {
  object->setObjectName(name);
  return object;
}

// A control with a caption at its designed place; where the caption needs more room than the
// design gives, the control grows to the right.
template <typename T>
T* Captioned(T* control, const char* name, int left, int top, int width, int height) {
  Named(control, name)->setGeometry(left, top, width, height);
  const int needed = CaptionWidth(*control);
  if (needed > width) control->resize(needed, height);
  return control;
}

// A label that sizes itself to its text, at its designed top left corner.
QLabel* AutoLabel(MessageKind text, const char* name, int left, int top, QWidget* parent) {
  auto* label = Named(new QLabel(WindowText(text), parent), name);
  label->move(left, top);
  label->adjustSize();
  return label;
}

// The window's range of the settings key that the up-down control `upDown` shows.
ValueRange RangeOfUpDown(const char* upDown) { return KeyOfControl(upDown)->ranges->window; }

// A number edit at its designed place, grown to the right where the largest number of `range`
// would not show whole (the digits of the window font can be wider than the design's).
QLineEdit* NumberEdit(const char* name, int left, int top, int width, ValueRange range,
                      QWidget* parent) {
  auto* edit = Named(new QLineEdit(parent), name);
  edit->setFont(parent->font());
  const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
  const QString widest = QString::number(range.high);
  // The digits, the frame on both sides and 2 pixels of room at each end: digits of 24 pixels in a
  // frame of 2 need 24 + 4 + 4 = 32. Only range.high is measured, so no other number of the range
  // may print wider.
  const int needed = edit->fontMetrics().horizontalAdvance(widest) + 2 * frame + 2 * 2;
  edit->setGeometry(left, top, std::max(width, needed), 20);
  return edit;
}

// Puts the up-down flush against the right edge of its edit, so the edit must have its final
// geometry first. QRect::right() is the last pixel inside: an edit at 176 and 41 wide ends at 216,
// and the up-down starts at 217.
TUpDown* UpDown(QLineEdit* buddy, const char* name, ValueRange range, int position,
                QWidget* parent) {
  auto* upDown = Named(new TUpDown(buddy, range.low, range.high, position, parent), name);
  upDown->setGeometry(buddy->geometry().right() + 1, buddy->y(), 15, 20);
  return upDown;
}

QAction* Item(QMenu* menu, MessageKind text, const char* name) {
  return Named(menu->addAction(WindowText(text)), name);
}

void Separator(QMenu* menu, const char* name) { Named(menu->addSeparator(), name); }

}  // namespace

// A label outside a layout keeps its size when its text changes, so a longer text would be cut
// without the second call.
void SetAutoLabelText(QLabel* label, const QString& text) {
  label->setText(text);
  label->adjustSize();
}

// The order counts: the font comes before the controls, because the labels on Central size
// themselves as they are made; the tab order needs the controls; and the height needs the filled
// menu bar, whose size hint is added to the designed height.
void MainForm::SetUp(QMainWindow& window) {
  window.setObjectName("FMain");
  window.setWindowTitle("Quillarno");
  window.setFont(WindowFont());
  BuildControls(window);
  BuildMenus(window);
  SetTabOrder();
  window.resize(kDesignedWidth, window.menuBar()->sizeHint().height() + kDesignedHeight);
}

// Call it after SetUp. A column width can be set only once the model has given the grid its
// columns, so setModel comes first. Column 0 gets its width from LayOutControls, which for the
// same reason reaches the grid's column only after this.
void MainForm::AttachTable(QAbstractItemModel* model) {
  SGm3u->setModel(model);
  // The view does not take ownership of a delegate, so the grid is made its parent to delete it.
  SGm3u->setItemDelegate(new CellDelegate(SGm3u));
  SGm3u->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  SGm3u->setColumnWidth(1, kPercentColumnWidth);
  // A SpecifiedListModel has this cell even for an empty list, since its empty last row is then
  // row 0.
  SGm3u->setCurrentIndex(model->index(0, 0));
}

// Places are relative to the page, box or panel that holds the control, and drawn for a client
// area 353 pixels wide; LayOutControls later replaces those that follow the window's size.
void MainForm::BuildControls(QMainWindow& window) {
  Central = Named(new QWidget(&window), "Central");
  window.setCentralWidget(Central);

  Label1 = AutoLabel(K::kCaptionInput, "Label1", 0, 12, Central);
  CBInputFolder = Named(new QComboBox(Central), "CBInputFolder");
  CBInputFolder->setEditable(true);
  // Without this, Qt adds a typed text to the drop-down list when Enter is pressed.
  CBInputFolder->setInsertPolicy(QComboBox::NoInsert);
  CBInputFolder->setGeometry(56, 8, 281, 20);
  BInputFolder = Captioned(new QPushButton("...", Central), "BInputFolder", 336, 8, 16, 20);
  Label2 = AutoLabel(K::kCaptionOutput, "Label2", 0, 36, Central);
  EOutputFile = Named(new QLineEdit(Central), "EOutputFile");
  EOutputFile->setGeometry(56, 32, 281, 20);
  BOutputFile = Captioned(new QPushButton("...", Central), "BOutputFile", 336, 32, 16, 20);

  PageControl = Named(new QTabWidget(Central), "PageControl");
  PageControl->setGeometry(0, 56, 353, 90);

  // The page is made without a parent; addTab at the end of its block hands it to PageControl,
  // which owns it from then on. The other three pages do the same.
  TSShuffleRandomize = Named(new QWidget, "TSShuffleRandomize");
  SBShuffle = Named(new QComboBox(TSShuffleRandomize), "SBShuffle");
  SBShuffle->addItems(
      {WindowText(K::kOrderShuffle), WindowText(K::kOrderRandomize), WindowText(K::kOrderInOrder)});
  SBShuffle->setGeometry(8, 0, 185, 20);
  CBPath = Named(new QComboBox(TSShuffleRandomize), "CBPath");
  CBPath->addItems({WindowText(K::kPathNoPath), WindowText(K::kPathRelativeToInput),
                    WindowText(K::kPathRelativeToOutput), WindowText(K::kPathAbsolute)});
  CBPath->setGeometry(8, 22, 185, 20);
  CBMakeBackup = Captioned(new QCheckBox(WindowText(K::kCaptionMakeBackup), TSShuffleRandomize),
                           "CBMakeBackup", 8, 44, 129, 17);
  CBMakeBackup->setChecked(true);
  CBUsePercent = Captioned(new QCheckBox(WindowText(K::kCaptionUsePercent), TSShuffleRandomize),
                           "CBUsePercent", 216, 0, 121, 17);
  Label3 = AutoLabel(K::kCaptionOutputCount, "Label3", 216, 26, TSShuffleRandomize);
  constexpr ValueRange counts = kOutputCountRanges.window;
  EOutputCount = NumberEdit("EOutputCount", 280, 22, 33, counts, TSShuffleRandomize);
  UDOutputCount = UpDown(EOutputCount, "UDOutputCount", counts, 0, TSShuffleRandomize);
  CBCursorPercent =
      Captioned(new QCheckBox(WindowText(K::kCaptionCursorPercent), TSShuffleRandomize),
                "CBCursorPercent", 168, 44, 169, 17);
  PageControl->addTab(TSShuffleRandomize, WindowText(K::kPageOrder));

  TSInputFolder = Named(new QWidget, "TSInputFolder");
  CBSearchSubFolder =
      Captioned(new QCheckBox(WindowText(K::kCaptionSearchSubFolder), TSInputFolder),
                "CBSearchSubFolder", 0, 2, 121, 17);
  CBSearchSubFolder->setChecked(true);
  GroupBox1 =
      Named(new QGroupBox(WindowText(K::kCaptionSearchedExtensions), TSInputFolder), "GroupBox1");
  GroupBox1->setGeometry(0, 22, 345, 40);
  CBm3u = Captioned(new QCheckBox("m3u", GroupBox1), "CBm3u", 8, 16, 49, 17);
  CBmp3 = Captioned(new QCheckBox("mp3", GroupBox1), "CBmp3", 152, 16, 49, 17);
  CBmp3->setChecked(true);
  CBmp4 = Captioned(new QCheckBox("mp4", GroupBox1), "CBmp4", 280, 16, 49, 17);
  CBmp4->setChecked(true);
  CBNoDuplication = Captioned(new QCheckBox(WindowText(K::kCaptionNoDuplication), TSInputFolder),
                              "CBNoDuplication", 144, 2, 161, 17);
  CBNoDuplication->setChecked(true);
  PageControl->addTab(TSInputFolder, WindowText(K::kPageSearch));

  TSOutput = Named(new QWidget, "TSOutput");
  CBOutputDivision = Captioned(new QCheckBox(WindowText(K::kCaptionOutputDivision), TSOutput),
                               "CBOutputDivision", 0, 0, 153, 17);
  // The text must be a name that KeyOfControl knows, since its result is used directly. It is also
  // the object name the up-down gets below, so the two change together.
  const ValueRange divideCounts = RangeOfUpDown("UDDivideCount");
  EDivideCount = NumberEdit("EDivideCount", 176, 20, 41, divideCounts, TSOutput);
  UDDivideCount = UpDown(EDivideCount, "UDDivideCount", divideCounts, 100, TSOutput);
  RBFixListCount = Captioned(new QRadioButton(WindowText(K::kCaptionFixListCount), TSOutput),
                             "RBFixListCount", 0, 22, 113, 17);
  // The two radio buttons exclude each other because they share TSOutput as parent; one is checked
  // here so that a choice exists from the start.
  RBFixListCount->setChecked(true);
  RBFixFileCount = Captioned(new QRadioButton(WindowText(K::kCaptionFixFileCount), TSOutput),
                             "RBFixFileCount", 0, 46, 113, 17);
  Label5 = AutoLabel(K::kCaptionDivideByLists, "Label5", 240, 24, TSOutput);
  LDivideInformation =
      AutoLabel(K::kCaptionDivideInformation, "LDivideInformation", 176, 48, TSOutput);
  LDivideInformation->hide();
  // Disabled to match CBOutputDivision, which starts unchecked. The check box itself stays enabled
  // so that the user can reach it, and LDivideInformation is hidden instead.
  for (QWidget* w : std::initializer_list<QWidget*>{EDivideCount, UDDivideCount, RBFixListCount,
                                                    RBFixFileCount, Label5}) {
    w->setEnabled(false);
  }
  PageControl->addTab(TSOutput, WindowText(K::kPageDivision));

  TSSequentialNumber = Named(new QWidget, "TSSequentialNumber");
  const ValueRange figures = RangeOfUpDown("UDFigure");
  EFigure = NumberEdit("EFigure", 8, 8, 25, figures, TSSequentialNumber);
  UDFigure = UpDown(EFigure, "UDFigure", figures, 1, TSSequentialNumber);
  Label4 = AutoLabel(K::kCaptionFigure, "Label4", 56, 12, TSSequentialNumber);
  const ValueRange startNumbers = RangeOfUpDown("UDStartNum");
  EStartNum = NumberEdit("EStartNum", 8, 38, 41, startNumbers, TSSequentialNumber);
  UDStartNum = UpDown(EStartNum, "UDStartNum", startNumbers, 1, TSSequentialNumber);
  Label6 = AutoLabel(K::kCaptionStartNumber, "Label6", 72, 42, TSSequentialNumber);
  for (QWidget* w :
       std::initializer_list<QWidget*>{EFigure, UDFigure, Label4, EStartNum, UDStartNum, Label6}) {
    w->setEnabled(false);
  }
  PageControl->addTab(TSSequentialNumber, WindowText(K::kPageNumbering));

  Panel1 = Named(new QFrame(Central), "Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  // The frame takes 1 pixel on each side, so the inside is 351 by 149: the header's 17 and the
  // grid's 132 fill that height.
  Panel1->setGeometry(0, 146, 353, 151);
  HeaderControl = Named(new QHeaderView(Qt::Horizontal, Panel1), "HeaderControl");
  // A header view shows sections only for a model's columns, so it gets a model of its own with
  // two columns and no rows. It takes the place of the grid's own header, hidden below, and its
  // widths must be kept in step with the grid by hand.
  auto* sections = new QStandardItemModel(0, 2, HeaderControl);
  sections->setHorizontalHeaderLabels({WindowText(K::kColumnFile), WindowText(K::kColumnPercent)});
  HeaderControl->setModel(sections);
  HeaderControl->setSectionsClickable(false);
  HeaderControl->setSectionResizeMode(QHeaderView::Fixed);
  HeaderControl->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  HeaderControl->resizeSection(0, 280);
  HeaderControl->resizeSection(1, kPercentSectionWidth);
  HeaderControl->setGeometry(1, 1, 351, 17);
  HeaderControl->setEnabled(false);
  // Not clickable, but its titles read as clearly as the table's.
  QPalette titles = HeaderControl->palette();
  for (const auto role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) {
    titles.setColor(QPalette::Disabled, role, titles.color(QPalette::Active, role));
  }
  HeaderControl->setPalette(titles);

  SGm3u = Named(new ListGrid(Panel1), "SGm3u");
  SGm3u->setGeometry(1, 18, 351, 132);
  SGm3u->setFrameShape(QFrame::NoFrame);
  SGm3u->horizontalHeader()->hide();
  SGm3u->verticalHeader()->hide();
  // Lowered first: a header holds no section below its minimum, and the style's own minimum may be
  // more than 16.
  SGm3u->verticalHeader()->setMinimumSectionSize(16);
  SGm3u->verticalHeader()->setDefaultSectionSize(16);
  SGm3u->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  SGm3u->setShowGrid(true);
  SGm3u->setSelectionBehavior(QAbstractItemView::SelectRows);
  SGm3u->setSelectionMode(QAbstractItemView::SingleSelection);
  SGm3u->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SGm3u->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SGm3u->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Tab leaves the grid for the next control of SetTabOrder rather than going from cell to cell.
  SGm3u->setTabKeyNavigation(false);
  SGm3u->setWordWrap(false);

  StatusBar = Named(window.statusBar(), "StatusBar");
  StatusBar->setFixedHeight(kStatusBarHeight);
  StatusLabel = Named(new QLabel, "StatusText");
  // With its width ignored, a long text is cut off instead of forcing the window to grow wider.
  StatusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  StatusBar->addWidget(StatusLabel, 1);
  // In the status bar only while a search runs: a hidden permanent widget keeps its room.
  LCancel = Named(new QLabel(StatusBar), "LCancel");
  LCancel->setTextFormat(Qt::RichText);
  LCancel->hide();
  // A shortcut works only while its action belongs to a widget, hence addAction below. Disabled at
  // the start, it leaves Escape to others.
  ACancel = Named(new QAction(&window), "ACancel");
  ACancel->setShortcut(Qt::Key_Escape);
  ACancel->setShortcutContext(Qt::WindowShortcut);
  ACancel->setEnabled(false);
  window.addAction(ACancel);

  // The drop targets hook their controls as soon as they are set, as when the window is loaded.
  const auto dropTarget = [&window](const char* name, QWidget* control) {
    auto* target = Named(new TFileDrop(&window), name);
    target->SetControl(control);
    target->Loaded();
    return target;
  };
  FDInputFile = dropTarget("FDInputFile", CBInputFolder);
  FDOutputFile = dropTarget("FDOutputFile", EOutputFile);
  FDmp3 = dropTarget("FDmp3", SGm3u);

  const auto text = [](MessageKind kind) {
    return std::string(MessageFormat(kind, WindowLanguage()));
  };
  // The values go by position, and neighbours of the same type can be swapped without an error
  // from the compiler. A field added to FileDialogState or moved in it means going through each of
  // these lists, both branches of ODEditor included.
  OpenDialog = {FileDialogState::kOpen,
                text(K::kDialogInputFile),
                text(K::kFilterInputFile),
                "m3u",
                true,
                true,
                "",
                "Dummy"};
  ODInputFolder = {
      FileDialogState::kFolder, text(K::kDialogInputFolder), "", "", false, true, "", ""};
  SDOutputDialog = {FileDialogState::kSave,
                    text(K::kDialogOutputFile),
                    text(K::kFilterOutputFile),
                    "m3u",
                    false,
                    false,
                    "",
                    ""};
#ifdef Q_OS_WIN
  ODEditor = {FileDialogState::kOpen, "", text(K::kFilterEditor), "exe", false, true, "", ""};
#else
  // Programs here carry no ".exe": the editor dialog lists every file and appends nothing.
  ODEditor = {FileDialogState::kOpen, "", "", "", false, true, "", ""};
#endif
  SDSaveOriginal = {FileDialogState::kSave,
                    text(K::kDialogSaveList),
                    text(K::kFilterSaveList),
                    "m3u",
                    false,
                    false,
                    "",
                    ""};
}

// The order of the calls is the order on the screen. Captions change with the window's language,
// so an item is best found by its member or object name.
void MainForm::BuildMenus(QMainWindow& window) {
  MFile = Named(window.menuBar()->addMenu(WindowText(K::kMenuFile)), "MFile");
  MFInputFolder = Item(MFile, K::kItemInputFile, "MFInputFolder");
  MFInputDir = Item(MFile, K::kItemInputFolder, "MFInputDir");
  MEOutputFile = Item(MFile, K::kItemOutputFile, "MEOutputFile");
  Separator(MFile, "N2");
  MFMakem3u = Item(MFile, K::kItemMakeM3u, "MFMakem3u");
  MFSave = Item(MFile, K::kItemSave, "MFSave");
  Separator(MFile, "N3");
  MFExit = Item(MFile, K::kItemExit, "MFExit");

  MEdit = Named(window.menuBar()->addMenu(WindowText(K::kMenuEdit)), "MEdit");
  MEClear = Item(MEdit, K::kItemClear, "MEClear");
  MEChangePercent = Item(MEdit, K::kItemChangePercent, "MEChangePercent");
  MEFitFileCount = Item(MEdit, K::kItemFitFileCount, "MEFitFileCount");
  Separator(MEdit, "N4");
  MEOpenOutputFile = Item(MEdit, K::kItemOpenOutputFile, "MEOpenOutputFile");

  MWindow = Named(window.menuBar()->addMenu(WindowText(K::kMenuWindow)), "MWindow");
  MWResize = Item(MWindow, K::kItemFitByResizing, "MWResize");
  MWRemove = Item(MWindow, K::kItemFitByMoving, "MWRemove");
  Separator(MWindow, "N1");
  MSaveWindowPos = Item(MWindow, K::kItemSavePosition, "MSaveWindowPos");

  MSetting = Named(window.menuBar()->addMenu(WindowText(K::kMenuSettings)), "MSetting");
  MSEditor = Item(MSetting, K::kItemEditor, "MSEditor");
  MSSaveSetting = Item(MSetting, K::kItemSaveSettings, "MSSaveSetting");
  Separator(MSetting, "N6");
  MSSpreadArtists = Item(MSetting, K::kItemSpreadArtists, "MSSpreadArtists");
  MSSpreadArtists->setCheckable(true);
  MSExtInf = Item(MSetting, K::kItemExtInf, "MSExtInf");
  MSExtInf->setCheckable(true);
  Separator(MSetting, "N7");
  MSExtOther = Item(MSetting, K::kItemExtOther, "MSExtOther");

  MHelp = Named(window.menuBar()->addMenu(WindowText(K::kMenuHelp)), "MHelp");
  MHContents = Item(MHelp, K::kItemContents, "MHContents");
  Separator(MHelp, "N5");
  MHAbout = Item(MHelp, K::kItemAbout, "MHAbout");
}

// Must run after BuildControls: setTabOrder links only widgets of one window, and the controls on
// the pages belong to this one only once addTab has taken their pages. The up-downs are not in the
// list; the focus starts at its first entry.
void MainForm::SetTabOrder() {
  const std::initializer_list<QWidget*> order = {EOutputFile,
                                                 BOutputFile,
                                                 SGm3u,
                                                 CBInputFolder,
                                                 BInputFolder,
                                                 PageControl,
                                                 SBShuffle,
                                                 CBPath,
                                                 CBMakeBackup,
                                                 CBUsePercent,
                                                 EOutputCount,
                                                 CBCursorPercent,
                                                 CBSearchSubFolder,
                                                 CBm3u,
                                                 CBmp3,
                                                 CBmp4,
                                                 CBNoDuplication,
                                                 CBOutputDivision,
                                                 EDivideCount,
                                                 RBFixListCount,
                                                 RBFixFileCount,
                                                 EFigure,
                                                 EStartNum};
  QWidget* previous = nullptr;
  for (QWidget* w : order) {
    // Each call puts a control right after the one before it, so the pairs are linked from front
    // to back; the first control has no predecessor.
    if (previous != nullptr) QWidget::setTabOrder(previous, w);
    previous = w;
  }
  EOutputFile->setFocus();
}

// Has to run after each change of the window's size, as no layout moves the controls. Vertical
// places stay as built; widths, the two buttons and the panel's height follow the window. At the
// designed client size, 353 by 314, Panel1 becomes 314 - 163 = 151 high, as built.
void MainForm::LayOutControls() {
  const int clientWidth = Central->width();
  const int clientHeight = Central->height() + StatusBar->height();
  // For a client area 353 wide this is 361: the buttons go to 335, and the two input boxes become
  // 280 wide.
  const int width = clientWidth + 8;  // the outer width of the designed window
  const auto atLeast0 = [](int n) { return std::max(0, n); };
  BInputFolder->move(width - 26, BInputFolder->y());
  BOutputFile->move(width - 26, BOutputFile->y());
  CBInputFolder->resize(atLeast0(width - 81), CBInputFolder->height());
  EOutputFile->resize(atLeast0(width - 81), EOutputFile->height());
  PageControl->resize(atLeast0(clientWidth), PageControl->height());
  Panel1->resize(atLeast0(clientWidth), atLeast0(clientHeight - 163));
  // The 2 is the panel's frame: 353 - 60 - 2 = 291, and with the 60 of the second section the
  // header fills the 351 pixels inside.
  const int pathWidth = atLeast0(Panel1->width() - kPercentSectionWidth - 2);
  // The header's section and the grid's column get one width, or the titles would drift from their
  // columns.
  HeaderControl->resizeSection(0, pathWidth);
  SGm3u->setColumnWidth(0, pathWidth);
  // Inside the panel the header stays along the top edge and the grid fills the rest.
  HeaderControl->resize(atLeast0(Panel1->width() - 2), HeaderControl->height());
  // 19 is the header's 17 and the frame's 2: 151 - 19 = 132.
  SGm3u->resize(atLeast0(Panel1->width() - 2), atLeast0(Panel1->height() - 19));
}

}  // namespace quillarno
