#include "app/main_form.h"

#include <QMenuBar>
#include <QStandardItemModel>
#include <QStyle>
#include <algorithm>
#include <initializer_list>

#include "app/window_font.h"
#include "input/input_selection.h"

namespace quillarno {
namespace {

// The designed client height below the menu bar: the central area and the 19-pixel status bar.
constexpr int kDesignedWidth = 353;
constexpr int kDesignedHeight = 314;
constexpr int kStatusBarHeight = 19;
// The play-rate column and header section keep their designed widths.
constexpr int kPercentSectionWidth = 60;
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
QLabel* AutoLabel(const char* text, const char* name, int left, int top, QWidget* parent) {
  auto* label = Named(new QLabel(text, parent), name);
  label->move(left, top);
  label->adjustSize();
  return label;
}

// A number edit at its designed place, grown to the right where its largest number would not
// show whole (the digits of the window font can be wider than the design's).
QLineEdit* NumberEdit(const char* name, int left, int top, int width, const char* widest,
                      QWidget* parent) {
  auto* edit = Named(new QLineEdit(parent), name);
  edit->setFont(parent->font());
  const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
  const int needed = edit->fontMetrics().horizontalAdvance(widest) + 2 * frame + 2 * 2;
  edit->setGeometry(left, top, std::max(width, needed), 20);
  return edit;
}

TUpDown* UpDown(QLineEdit* buddy, const char* name, int min, int max, int position,
                QWidget* parent) {
  auto* upDown = Named(new TUpDown(buddy, min, max, position, parent), name);
  upDown->setGeometry(buddy->geometry().right() + 1, buddy->y(), 15, 20);
  return upDown;
}

QAction* Item(QMenu* menu, const char* text, const char* name) {
  return Named(menu->addAction(text), name);
}

void Separator(QMenu* menu, const char* name) { Named(menu->addSeparator(), name); }

}  // namespace

void SetAutoLabelText(QLabel* label, const QString& text) {
  label->setText(text);
  label->adjustSize();
}

void MainForm::SetUp(QMainWindow& window) {
  window.setObjectName("FMain");
  window.setWindowTitle("Quillarno");
  window.setFont(WindowFont());
  BuildControls(window);
  BuildMenus(window);
  SetTabOrder();
  window.resize(kDesignedWidth, window.menuBar()->sizeHint().height() + kDesignedHeight);
}

void MainForm::AttachTable(QAbstractItemModel* model) {
  SGm3u->setModel(model);
  SGm3u->setItemDelegate(new CellDelegate(SGm3u));
  SGm3u->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  SGm3u->setColumnWidth(1, kPercentColumnWidth);
  SGm3u->setCurrentIndex(model->index(0, 0));
}

void MainForm::BuildControls(QMainWindow& window) {
  Central = Named(new QWidget(&window), "Central");
  window.setCentralWidget(Central);

  Label1 = AutoLabel("入力ﾌｫﾙﾀﾞ", "Label1", 0, 12, Central);
  CBInputFolder = Named(new QComboBox(Central), "CBInputFolder");
  CBInputFolder->setEditable(true);
  CBInputFolder->setInsertPolicy(QComboBox::NoInsert);
  CBInputFolder->setGeometry(56, 8, 281, 20);
  BInputFolder = Captioned(new QPushButton("...", Central), "BInputFolder", 336, 8, 16, 20);
  Label2 = AutoLabel("出力ﾌｧｲﾙ", "Label2", 0, 36, Central);
  EOutputFile = Named(new QLineEdit(Central), "EOutputFile");
  EOutputFile->setGeometry(56, 32, 281, 20);
  BOutputFile = Captioned(new QPushButton("...", Central), "BOutputFile", 336, 32, 16, 20);

  PageControl = Named(new QTabWidget(Central), "PageControl");
  PageControl->setGeometry(0, 56, 353, 90);

  TSShuffleRandomize = Named(new QWidget, "TSShuffleRandomize");
  SBShuffle = Named(new QComboBox(TSShuffleRandomize), "SBShuffle");
  SBShuffle->addItems({"ｼｬｯﾌﾙする", "ﾗﾝﾀﾞﾏｲｽﾞする", "順序通り"});
  SBShuffle->setGeometry(8, 0, 185, 20);
  CBPath = Named(new QComboBox(TSShuffleRandomize), "CBPath");
  CBPath->addItems(
      {"ﾊﾟｽ名を含めない", "入力ﾌｫﾙﾀﾞからの相対ﾊﾟｽ", "出力ﾌｧｲﾙからの相対ﾊﾟｽ", "絶対ﾊﾟｽ"});
  CBPath->setGeometry(8, 22, 185, 20);
  CBMakeBackup = Captioned(new QCheckBox("ﾊﾞｯｸｱｯﾌﾟを作成する", TSShuffleRandomize), "CBMakeBackup",
                           8, 44, 129, 17);
  CBMakeBackup->setChecked(true);
  CBUsePercent = Captioned(new QCheckBox("再生率を考慮する", TSShuffleRandomize), "CBUsePercent",
                           216, 0, 121, 17);
  Label3 = AutoLabel("出力ﾘｽﾄ数", "Label3", 216, 26, TSShuffleRandomize);
  EOutputCount = NumberEdit("EOutputCount", 280, 22, 33, "32767", TSShuffleRandomize);
  UDOutputCount = UpDown(EOutputCount, "UDOutputCount", 0, kMaxOutputCount, 0, TSShuffleRandomize);
  CBCursorPercent = Captioned(new QCheckBox("左右矢印で再生率を変更する", TSShuffleRandomize),
                              "CBCursorPercent", 168, 44, 169, 17);
  PageControl->addTab(TSShuffleRandomize, "ｼｬｯﾌﾙ・ﾗﾝﾀﾞﾏｲｽﾞ");

  TSInputFolder = Named(new QWidget, "TSInputFolder");
  CBSearchSubFolder = Captioned(new QCheckBox("ｻﾌﾞﾌｫﾙﾀﾞも検索する", TSInputFolder),
                                "CBSearchSubFolder", 0, 2, 121, 17);
  CBSearchSubFolder->setChecked(true);
  GroupBox1 = Named(new QGroupBox("ﾌｫﾙﾀﾞ検索対象拡張子", TSInputFolder), "GroupBox1");
  GroupBox1->setGeometry(0, 22, 345, 40);
  CBm3u = Captioned(new QCheckBox("m3u", GroupBox1), "CBm3u", 8, 16, 49, 17);
  CBmp3 = Captioned(new QCheckBox("mp3", GroupBox1), "CBmp3", 152, 16, 49, 17);
  CBmp3->setChecked(true);
  CBmp4 = Captioned(new QCheckBox("mp4", GroupBox1), "CBmp4", 280, 16, 49, 17);
  CBmp4->setChecked(true);
  CBNoDuplication = Captioned(new QCheckBox("重複ﾌｧｲﾙはﾘｽﾄｱｯﾌﾟしない", TSInputFolder),
                              "CBNoDuplication", 144, 2, 161, 17);
  CBNoDuplication->setChecked(true);
  PageControl->addTab(TSInputFolder, "検索ｵﾌﾟｼｮﾝ");

  TSOutput = Named(new QWidget, "TSOutput");
  CBOutputDivision =
      Captioned(new QCheckBox("出力ﾌｧｲﾙを分割する", TSOutput), "CBOutputDivision", 0, 0, 153, 17);
  EDivideCount = NumberEdit("EDivideCount", 176, 20, 41, "32767", TSOutput);
  UDDivideCount = UpDown(EDivideCount, "UDDivideCount", 1, 32767, 100, TSOutput);
  RBFixListCount =
      Captioned(new QRadioButton("出力ﾘｽﾄ数一定", TSOutput), "RBFixListCount", 0, 22, 113, 17);
  RBFixListCount->setChecked(true);
  RBFixFileCount =
      Captioned(new QRadioButton("出力ﾌｧｲﾙ数一定", TSOutput), "RBFixFileCount", 0, 46, 113, 17);
  Label5 = AutoLabel("ﾘｽﾄで分割する", "Label5", 240, 24, TSOutput);
  LDivideInformation = AutoLabel("ﾌｧｲﾙに分割されます", "LDivideInformation", 176, 48, TSOutput);
  LDivideInformation->hide();
  for (QWidget* w : std::initializer_list<QWidget*>{EDivideCount, UDDivideCount, RBFixListCount,
                                                    RBFixFileCount, Label5}) {
    w->setEnabled(false);
  }
  PageControl->addTab(TSOutput, "出力分割");

  TSSequentialNumber = Named(new QWidget, "TSSequentialNumber");
  EFigure = NumberEdit("EFigure", 8, 8, 25, "10", TSSequentialNumber);
  UDFigure = UpDown(EFigure, "UDFigure", 1, 10, 1, TSSequentialNumber);
  Label4 = AutoLabel("桁の連番を付加する", "Label4", 56, 12, TSSequentialNumber);
  EStartNum = NumberEdit("EStartNum", 8, 38, 41, "32767", TSSequentialNumber);
  UDStartNum = UpDown(EStartNum, "UDStartNum", 0, 32767, 1, TSSequentialNumber);
  Label6 = AutoLabel("番から開始する", "Label6", 72, 42, TSSequentialNumber);
  for (QWidget* w :
       std::initializer_list<QWidget*>{EFigure, UDFigure, Label4, EStartNum, UDStartNum, Label6}) {
    w->setEnabled(false);
  }
  PageControl->addTab(TSSequentialNumber, "連番規則");

  Panel1 = Named(new QFrame(Central), "Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  Panel1->setGeometry(0, 146, 353, 151);
  HeaderControl = Named(new QHeaderView(Qt::Horizontal, Panel1), "HeaderControl");
  auto* sections = new QStandardItemModel(0, 2, HeaderControl);
  sections->setHorizontalHeaderLabels({"指定ﾌｧｲﾙ", "再生率"});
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
  SGm3u->verticalHeader()->setMinimumSectionSize(16);
  SGm3u->verticalHeader()->setDefaultSectionSize(16);
  SGm3u->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  SGm3u->setShowGrid(true);
  SGm3u->setSelectionBehavior(QAbstractItemView::SelectRows);
  SGm3u->setSelectionMode(QAbstractItemView::SingleSelection);
  SGm3u->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SGm3u->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SGm3u->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  SGm3u->setTabKeyNavigation(false);
  SGm3u->setWordWrap(false);

  StatusBar = Named(window.statusBar(), "StatusBar");
  StatusBar->setFixedHeight(kStatusBarHeight);
  StatusLabel = Named(new QLabel, "StatusText");
  StatusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  StatusBar->addWidget(StatusLabel, 1);
  // In the status bar only while a search runs: a hidden permanent widget keeps its room.
  LCancel = Named(new QLabel(StatusBar), "LCancel");
  LCancel->setTextFormat(Qt::RichText);
  LCancel->hide();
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

  OpenDialog = {FileDialogState::kOpen,
                "入力ﾌｧｲﾙ指定ﾀﾞｲｱﾛｸﾞﾎﾞｯｸｽ",
                "ﾌﾟﾚｲﾘｽﾄﾌｧｲﾙ (*.m3u)|*.m3u|全てのﾌｧｲﾙ　(*.*)|*.*",
                "m3u",
                true,
                true,
                "",
                "Dummy"};
  ODInputFolder = {
      FileDialogState::kFolder, "入力ﾌｫﾙﾀﾞ指定ﾀﾞｲｱﾛｸﾞﾎﾞｯｸｽ", "", "", false, true, "", ""};
  SDOutputDialog = {FileDialogState::kSave,
                    "出力ﾌｧｲﾙ指定ﾀﾞｲｱﾛｸﾎﾞｯｸｽ",
                    "ﾌﾟﾚｲﾘｽﾄﾌｧｲﾙ (*.m3u)|*.m3u",
                    "m3u",
                    false,
                    false,
                    "",
                    ""};
#ifdef Q_OS_WIN
  ODEditor = {FileDialogState::kOpen, "", "ｴﾃﾞｨﾀﾌｧｲﾙ (*.exe)|*.exe", "exe", false, true, "", ""};
#else
  // Programs here carry no ".exe": the editor dialog lists every file and appends nothing.
  ODEditor = {FileDialogState::kOpen, "", "", "", false, true, "", ""};
#endif
  SDSaveOriginal = {FileDialogState::kSave,
                    "ｵﾘｼﾞﾅﾙﾌﾟﾚｲﾘｽﾄ保存ﾀﾞｲｱﾛｸﾞﾎﾞｯｸｽ",
                    "ﾌﾟﾚｲﾘｽﾄﾌｧｲﾙ (*.m3u)|*.m3u|全てのﾌｧｲﾙ (*.*)|*.*",
                    "m3u",
                    false,
                    false,
                    "",
                    ""};
}

void MainForm::BuildMenus(QMainWindow& window) {
  MFile = Named(window.menuBar()->addMenu("ﾌｧｲﾙ(&F)"), "MFile");
  MFInputFolder = Item(MFile, "入力ﾌｧｲﾙ指定(&I)...", "MFInputFolder");
  MFInputDir = Item(MFile, "入力ﾌｫﾙﾀﾞ指定(&D)...", "MFInputDir");
  MEOutputFile = Item(MFile, "出力ﾌｧｲﾙ指定(&O)...", "MEOutputFile");
  Separator(MFile, "N2");
  MFMakem3u = Item(MFile, "m3u出力(&M)", "MFMakem3u");
  MFSave = Item(MFile, "保存(&S)...", "MFSave");
  Separator(MFile, "N3");
  MFExit = Item(MFile, "終了(&E)", "MFExit");

  MEdit = Named(window.menuBar()->addMenu("編集(&E)"), "MEdit");
  MEClear = Item(MEdit, "ｸﾘｱ(&C)", "MEClear");
  MEChangePercent = Item(MEdit, "再生率変更(&P)...", "MEChangePercent");
  MEFitFileCount = Item(MEdit, "出力ﾌｧｲﾙ数を指定ﾌｧｲﾙ数に合わせる(&S)", "MEFitFileCount");
  Separator(MEdit, "N4");
  MEOpenOutputFile = Item(MEdit, "出力ﾌｧｲﾙをｴﾃﾞｨﾀで開く(&O)", "MEOpenOutputFile");

  MWindow = Named(window.menuBar()->addMenu("ｳｨﾝﾄﾞｳ(&W)"), "MWindow");
  MWResize = Item(MWindow, "ﾘｻｲｽﾞでﾌｨｯﾄ(&S)", "MWResize");
  MWRemove = Item(MWindow, "ﾘﾑｰﾌﾞでﾌｨｯﾄ(&M)", "MWRemove");
  Separator(MWindow, "N1");
  MSaveWindowPos = Item(MWindow, "位置保存(&P)", "MSaveWindowPos");

  MSetting = Named(window.menuBar()->addMenu("設定(&S)"), "MSetting");
  MSEditor = Item(MSetting, "ﾌｧｲﾙを開くｴﾃﾞｨﾀ(&E)...", "MSEditor");
  MSSaveSetting = Item(MSetting, "設定保存(&S)", "MSSaveSetting");
  Separator(MSetting, "N6");
  MSSpreadArtists = Item(MSetting, "同じｱｰﾃｨｽﾄを続けない(&A)", "MSSpreadArtists");
  MSSpreadArtists->setCheckable(true);
  MSExtInf = Item(MSetting, "曲情報を出力する(#EXTINF)(&I)", "MSExtInf");
  MSExtInf->setCheckable(true);
  Separator(MSetting, "N7");
  MSExtOther = Item(MSetting, "その他の拡張子(&X)...", "MSExtOther");

  MHelp = Named(window.menuBar()->addMenu("ﾍﾙﾌﾟ(&H)"), "MHelp");
  MHContents = Item(MHelp, "目次(&C)", "MHContents");
  Separator(MHelp, "N5");
  MHAbout = Item(MHelp, "ﾊﾞｰｼﾞｮﾝ情報(&A)", "MHAbout");
}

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
    if (previous != nullptr) QWidget::setTabOrder(previous, w);
    previous = w;
  }
  EOutputFile->setFocus();
}

void MainForm::LayOutControls() {
  const int clientWidth = Central->width();
  const int clientHeight = Central->height() + StatusBar->height();
  const int width = clientWidth + 8;  // the outer width of the designed window
  const auto atLeast0 = [](int n) { return std::max(0, n); };
  BInputFolder->move(width - 26, BInputFolder->y());
  BOutputFile->move(width - 26, BOutputFile->y());
  CBInputFolder->resize(atLeast0(width - 81), CBInputFolder->height());
  EOutputFile->resize(atLeast0(width - 81), EOutputFile->height());
  PageControl->resize(atLeast0(clientWidth), PageControl->height());
  Panel1->resize(atLeast0(clientWidth), atLeast0(clientHeight - 163));
  const int pathWidth = atLeast0(Panel1->width() - kPercentSectionWidth - 2);
  HeaderControl->resizeSection(0, pathWidth);
  SGm3u->setColumnWidth(0, pathWidth);
  // Inside the panel the header stays along the top edge and the grid fills the rest.
  HeaderControl->resize(atLeast0(Panel1->width() - 2), HeaderControl->height());
  SGm3u->resize(atLeast0(Panel1->width() - 2), atLeast0(Panel1->height() - 19));
}

}  // namespace quillarno
