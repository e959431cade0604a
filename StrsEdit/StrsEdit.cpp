// The string list editor's window: its controls in their fixed places, the line
// counter and the three buttons.
#include "StrsEdit/StrsEdit.h"

#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "toolkit/Strings.h"

namespace dduv {

namespace {

constexpr int kClientWidth = 413;
constexpr int kClientHeight = 261;
constexpr const char* kFontName = "MS Sans Serif";   // faces the system lacks map to its sans serif
constexpr int kFontPoints = 8;

QFont DialogFont() { return QFont(QString::fromLatin1(kFontName), kFontPoints); }

QPushButton* MakeButton(QWidget* Parent, const char* Caption, int Left) {
    auto* button = new QPushButton(QString::fromLatin1(Caption), Parent);
    button->setGeometry(Left, 228, 77, 25);
    button->setAutoDefault(false);   // Return belongs to the edit; only OK is the default
    return button;
}

}  // namespace

TfrmStrings::TfrmStrings(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("String List Editor"));
    setFont(DialogFont());
    setFixedSize(kClientWidth, kClientHeight);
    setSizeGripEnabled(false);

    lblCount = new QLabel(QStringLiteral("0 lines"), this);
    lblCount->setGeometry(8, 4, 30, 13);
    lblCount->adjustSize();   // a self-sizing label: the caption is never cut off

    redStrings = new QPlainTextEdit(this);
    redStrings->setGeometry(8, 20, 397, 197);
    redStrings->setFont(DialogFont());
    redStrings->setLineWrapMode(QPlainTextEdit::NoWrap);
    redStrings->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    redStrings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    redStrings->setTabChangesFocus(true);
    connect(redStrings, &QPlainTextEdit::textChanged, this, [this] { redStringsChange(); });

    btnClear = MakeButton(this, "&Clear", 160);
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    btnOK = MakeButton(this, "OK", 244);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    btnCancel = MakeButton(this, "Cancel", 328);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);   // Escape does the same

    redStrings->setFocus();
}

TfrmStrings::~TfrmStrings() = default;

void TfrmStrings::GetStrings(TStrings& Lines) const { Lines.SetText(redStrings->toPlainText().toStdString()); }

void TfrmStrings::redStringsChange() {
    TStringList lines;
    GetStrings(lines);
    const int n = lines.Count();
    lblCount->setText(QString::asprintf("%d line", n) + (n == 1 ? QString() : QStringLiteral("s")));
    lblCount->adjustSize();
}

void TfrmStrings::btnClearClick() { redStrings->clear(); }

bool TfrmStrings::Execute(TStrings& Lines) {
    TfrmStrings dialog;   // no owner: centred on the screen, freed on return
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.GetStrings(Lines);
    return true;
}

}  // namespace dduv
