#include "ui/chooser.h"

#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Return, Enter and Tab accept Qt's inline completion by replacing the text with the item's own
// spelling ("r1" becomes "R1"). Taking the selection away first keeps the typed characters.
// Keys reach the combo box, which hands them to its line edit.
class KeepTypedCompletion : public QObject {
public:
    explicit KeepTypedCompletion(QComboBox* combo) : QObject(combo), combo_(combo) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool accepts = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                                 key->key() == Qt::Key_Tab;
            QLineEdit* edit = combo_->lineEdit();
            if (accepts && edit && edit->hasSelectedText()) {
                edit->setCursorPosition(edit->text().size());
            }
        }
        return false;
    }

private:
    QComboBox* combo_;
};

}  // namespace

void makeChooser(QComboBox* combo) {
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->completer()->setCompletionMode(QCompleter::InlineCompletion);
    combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // The combo box's handler of the line edit's editingFinished is what rewrites the text when
    // the edit ends.
    QObject::disconnect(combo->lineEdit(), &QLineEdit::editingFinished, combo, nullptr);
    auto* keep = new KeepTypedCompletion(combo);
    combo->installEventFilter(keep);
    combo->lineEdit()->installEventFilter(keep);
}
