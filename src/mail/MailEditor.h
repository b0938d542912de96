#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

class QComboBox;
class QFontComboBox;
class QTextEdit;
class QToolBar;

// The message editor of the e-mail window: a rich-text edit with its toolbar (bold, italic,
// underline, colour, lists, indent, alignment, image, rule, clipboard, undo, link), a font
// list and the six sizes. Keyboard first: Ctrl+B/I/U, Tab leaves the edit, every command is
// reachable without the mouse.
class MailEditor : public QWidget {
    Q_OBJECT

public:
    explicit MailEditor(QWidget* parent = nullptr);

    // The inner HTML of the body.
    QString BodyHtml() const;
    // Clears the document and writes the text (HTML or plain) into it.
    void SetBodyHtml(const QString& text);
    QString plainText() const;

    // Inserts a local picture at the cursor; only pictures inserted this way are embedded into
    // the sent message.
    void insertImageFile(const QString& path);
    const QSet<QString>& insertedImages() const { return insertedImages_; }

    // "Pequena", "Média", "Normal", "Maior", "Grande", "Extra Grande": HTML sizes 1, 2, 3, 5, 6, 7.
    static QStringList sizeNames();
    static qreal pointSizeOfHtmlSize(int htmlSize);

    QTextEdit* edit() const { return edit_; }
    QFontComboBox* fontCombo() const { return fontCombo_; }
    QComboBox* sizeCombo() const { return sizeCombo_; }
    QToolBar* toolBar() const { return toolBar_; }

private:
    void buildToolBar();
    void chooseColour();
    void chooseImage();
    void insertLink();
    void setList(int style);
    void indent(int delta);
    void applySize(int index);

    QTextEdit* edit_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QFontComboBox* fontCombo_ = nullptr;
    QComboBox* sizeCombo_ = nullptr;
    QSet<QString> insertedImages_;
};
