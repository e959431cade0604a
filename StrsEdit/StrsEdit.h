// TfrmStrings: the string list editor, a small modal dialog in which the user types
// the lines of a text box just drawn. A counter above the edit tells how many lines
// there are; Clear empties the edit, OK accepts the lines and Cancel drops them.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace dduv {

class TStrings;

class TfrmStrings : public QDialog {
public:
    explicit TfrmStrings(QWidget* Parent = nullptr);
    ~TfrmStrings() override;

    // The edit's lines, as many as the counter tells (a final line break starts no line).
    void GetStrings(TStrings& Lines) const;
    // Shows a new, empty editor modally; when it is closed with OK, Lines take its lines.
    // True when accepted. The editor is gone when this returns.
    static bool Execute(TStrings& Lines);

    // ---- Controls ----
    QLabel* lblCount = nullptr;
    QPlainTextEdit* redStrings = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // ---- Events ----
    void redStringsChange();
    void btnClearClick();
};

}  // namespace dduv
