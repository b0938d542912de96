/*
 * Builds the message editor widget from a QTextEdit, a toolbar of formatting actions, a font list
 * and a size list. Every toolbar command and combo box acts on the edit's current cursor or
 * character format, and each one hands focus back to the edit afterwards. insertedImages_ collects
 * the absolute paths of pictures added through insertImageFile, and SetBodyHtml empties it.
 * BodyHtml returns only the inner part of the edit's body element. The actions get the
 * WidgetWithChildrenShortcut context and are also added to the editor itself, so their shortcuts
 * fire while focus is anywhere inside it.
 */
#include "mail/MailEditor.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Maps a size-combo index to an HTML font size, in the same order as sizeNames(); HTML size 4 is
// never offered. For example, index 2 ("Normal") gives size 3, and pointSizeOfHtmlSize turns that
// into 12 points.
constexpr int HtmlSizes[] = {1, 2, 3, 5, 6, 7};

// An empty key sequence, the default, leaves the action with no shortcut.
QAction* command(QToolBar* bar, const QString& text, const QString& tip, const QKeySequence& keys = {}) {
    QAction* action = bar->addAction(text);
    action->setToolTip(tip);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    return action;
}

} // namespace

// edit_ must exist before buildToolBar runs, because that method connects to edit_'s signals and
// slots.
MailEditor::MailEditor(QWidget* parent) : QWidget(parent) {
    edit_ = new QTextEdit(this);
    edit_->setObjectName(QStringLiteral("edMensagem"));
    edit_->setAcceptRichText(true);
    // Tab moves the focus out of the edit instead of typing a tab character.
    edit_->setTabChangesFocus(true);
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("tbEditor"));
    buildToolBar();

    fontCombo_ = new QFontComboBox(this);
    fontCombo_->setObjectName(QStringLiteral("cbFonte"));
    sizeCombo_ = new QComboBox(this);
    sizeCombo_->setObjectName(QStringLiteral("cbTamanho"));
    sizeCombo_->addItems(sizeNames());
    // setCurrentIndex does not emit activated, so this only sets the entry shown; the document
    // keeps its default point size until the user picks a size.
    sizeCombo_->setCurrentIndex(2); // "Normal"
    // Sets the family for the selection, or for the text typed next, then returns focus to the
    // edit.
    connect(fontCombo_, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        edit_->setFontFamily(font.family());
        edit_->setFocus();
    });
    // activated is emitted only on a user choice, so applySize never runs for programmatic index
    // changes.
    connect(sizeCombo_, &QComboBox::activated, this, &MailEditor::applySize);

    auto* fonts = new QHBoxLayout;
    auto* fontLabel = new QLabel(QStringLiteral("Fonte:"), this);
    fontLabel->setBuddy(fontCombo_);
    auto* sizeLabel = new QLabel(QStringLiteral("Tamanho:"), this);
    sizeLabel->setBuddy(sizeCombo_);
    fonts->addWidget(fontLabel);
    fonts->addWidget(fontCombo_, 1);
    fonts->addWidget(sizeLabel);
    fonts->addWidget(sizeCombo_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(toolBar_);
    column->addLayout(fonts);
    column->addWidget(edit_, 1);
    // Giving focus to the editor widget puts it in the text edit.
    setFocusProxy(edit_);
}

QStringList MailEditor::sizeNames() {
    return {QStringLiteral("Pequena"), QStringLiteral("Média"),  QStringLiteral("Normal"),
            QStringLiteral("Maior"),   QStringLiteral("Grande"), QStringLiteral("Extra Grande")};
}

// Out-of-range sizes are clamped rather than rejected: 0 gives 7.5 points, 9 gives 36, and 5 gives
// 18.
qreal MailEditor::pointSizeOfHtmlSize(int htmlSize) {
    // The points a browser gives <font size=1..7>.
    static constexpr qreal points[] = {7.5, 10, 12, 13.5, 18, 24, 36};
    return points[qBound(1, htmlSize, 7) - 1];
}

// Guards against index -1 and any index past the table, so nothing changes then, but focus still
// returns to the edit.
void MailEditor::applySize(int index) {
    if (index >= 0 && index < int(std::size(HtmlSizes)))
        edit_->setFontPointSize(pointSizeOfHtmlSize(HtmlSizes[index]));
    edit_->setFocus();
}

void MailEditor::buildToolBar() {
    QAction* bold = command(toolBar_, QStringLiteral("N"), QStringLiteral("Negrito"), QKeySequence::Bold);
    bold->setCheckable(true);
    // triggered passes the new checked state, which picks bold or normal weight.
    connect(bold, &QAction::triggered, this,
            [this](bool on) { edit_->setFontWeight(on ? QFont::Bold : QFont::Normal); });
    QAction* italic = command(toolBar_, QStringLiteral("I"), QStringLiteral("Itálico"), QKeySequence::Italic);
    italic->setCheckable(true);
    connect(italic, &QAction::triggered, edit_, &QTextEdit::setFontItalic);
    QAction* underline =
        command(toolBar_, QStringLiteral("S"), QStringLiteral("Sublinhado"), QKeySequence::Underline);
    underline->setCheckable(true);
    connect(underline, &QAction::triggered, edit_, &QTextEdit::setFontUnderline);
    // Keeps the three check marks in step with the format under the cursor as it moves. Weights
    // heavier than Bold also count as bold. The lambda captures the action pointers by copy.
    connect(edit_, &QTextEdit::currentCharFormatChanged, this, [=](const QTextCharFormat& format) {
        bold->setChecked(format.fontWeight() >= QFont::Bold);
        italic->setChecked(format.fontItalic());
        underline->setChecked(format.fontUnderline());
    });
    connect(command(toolBar_, QStringLiteral("Cor"), QStringLiteral("Selecione a cor para o Texto")),
            &QAction::triggered, this, &MailEditor::chooseColour);
    toolBar_->addSeparator();
    connect(command(toolBar_, QStringLiteral("1."), QStringLiteral("Numeração"),
                    QKeySequence(QStringLiteral("Ctrl+Shift+7"))),
            &QAction::triggered, this, [this] { setList(QTextListFormat::ListDecimal); });
    connect(command(toolBar_, QStringLiteral("•"), QStringLiteral("Marcadores"),
                    QKeySequence(QStringLiteral("Ctrl+Shift+8"))),
            &QAction::triggered, this, [this] { setList(QTextListFormat::ListDisc); });
    connect(command(toolBar_, QStringLiteral("<<"), QStringLiteral("Diminuir Recuo"),
                    QKeySequence(QStringLiteral("Ctrl+["))),
            &QAction::triggered, this, [this] { indent(-1); });
    connect(command(toolBar_, QStringLiteral(">>"), QStringLiteral("Aumentar Recuo"),
                    QKeySequence(QStringLiteral("Ctrl+]"))),
            &QAction::triggered, this, [this] { indent(1); });
    toolBar_->addSeparator();
    connect(command(toolBar_, QStringLiteral("Esq"), QStringLiteral("Alinhar à Esquerda"),
                    QKeySequence(QStringLiteral("Ctrl+L"))),
            &QAction::triggered, this, [this] { edit_->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); });
    connect(command(toolBar_, QStringLiteral("Cen"), QStringLiteral("Centralizar"),
                    QKeySequence(QStringLiteral("Ctrl+E"))),
            &QAction::triggered, this, [this] { edit_->setAlignment(Qt::AlignHCenter); });
    connect(command(toolBar_, QStringLiteral("Dir"), QStringLiteral("Alinhar à Direita"),
                    QKeySequence(QStringLiteral("Ctrl+R"))),
            &QAction::triggered, this, [this] { edit_->setAlignment(Qt::AlignRight | Qt::AlignAbsolute); });
    toolBar_->addSeparator();
    connect(command(toolBar_, QStringLiteral("Imagem"), QStringLiteral("Inserir Imagem"),
                    QKeySequence(QStringLiteral("Ctrl+Shift+I"))),
            &QAction::triggered, this, &MailEditor::chooseImage);
    // Inserts a horizontal rule at the cursor position.
    connect(command(toolBar_, QStringLiteral("—"), QStringLiteral("Linha Horizontal")), &QAction::triggered,
            this, [this] { edit_->textCursor().insertHtml(QStringLiteral("<hr />")); });
    toolBar_->addSeparator();
    connect(command(toolBar_, QStringLiteral("Recortar"), QStringLiteral("Recortar ...")),
            &QAction::triggered, edit_, &QTextEdit::cut);
    connect(command(toolBar_, QStringLiteral("Copiar"), QStringLiteral("Copiar ...")), &QAction::triggered,
            edit_, &QTextEdit::copy);
    connect(command(toolBar_, QStringLiteral("Colar"), QStringLiteral("Colar ...")), &QAction::triggered,
            edit_, &QTextEdit::paste);
    connect(command(toolBar_, QStringLiteral("Desfazer"), QStringLiteral("Desfazer")), &QAction::triggered,
            edit_, &QTextEdit::undo);
    connect(command(toolBar_, QStringLiteral("Hiperlink"), QStringLiteral("Hiperlink"),
                    QKeySequence(QStringLiteral("Ctrl+K"))),
            &QAction::triggered, this, &MailEditor::insertLink);
    // The shortcuts work while the focus is anywhere in the editor.
    addActions(toolBar_->actions());
}

// A cancelled dialog returns an invalid colour, which leaves the text colour unchanged.
void MailEditor::chooseColour() {
    const QColor colour =
        QColorDialog::getColor(edit_->textColor(), this, QStringLiteral("Selecione a cor para o Texto"));
    if (colour.isValid())
        edit_->setTextColor(colour);
    edit_->setFocus();
}

// An empty path means the dialog was cancelled, and nothing is inserted.
void MailEditor::chooseImage() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Inserir Imagem"), {},
                                     QStringLiteral("Imagens (*.png *.jpg *.jpeg *.gif *.bmp)"));
    if (!path.isEmpty())
        insertImageFile(path);
    edit_->setFocus();
}

// The image name in the document and the entry in insertedImages_ are the same absolute string, so
// a later match of the HTML src against insertedImages() does not depend on how the path was
// written.
void MailEditor::insertImageFile(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QTextImageFormat image;
    image.setName(absolute);
    edit_->textCursor().insertImage(image);
    insertedImages_.insert(absolute);
}

// Cancelling, or an address that is blank after trimming, inserts nothing. Otherwise the selected
// text is replaced by itself carrying the link format; with no selection, the address itself is
// inserted as the link text. The cursor's current format is the base, so the font is kept.
void MailEditor::insertLink() {
    bool ok = false;
    const QString url = QInputDialog::getText(this, QStringLiteral("Hiperlink"), QStringLiteral("Endereço:"),
                                              QLineEdit::Normal, QStringLiteral("https://"), &ok)
                            .trimmed();
    if (ok && !url.isEmpty()) {
        QTextCursor cursor = edit_->textCursor();
        QTextCharFormat format = cursor.charFormat();
        format.setAnchor(true);
        format.setAnchorHref(url);
        format.setFontUnderline(true);
        format.setForeground(Qt::blue);
        cursor.insertText(cursor.hasSelection() ? cursor.selectedText() : url, format);
    }
    edit_->setFocus();
}

// Works as a toggle. A block already in a list of the same style is taken out of that list, and
// its indent is reset to 0. No list, or a list of another style, gives a new list of the requested
// style. Pressing Ctrl+Shift+7 twice first numbers the paragraph, then returns it to plain text.
void MailEditor::setList(int style) {
    QTextCursor cursor = edit_->textCursor();
    if (QTextList* list = cursor.currentList(); list && list->format().style() == style) {
        QTextBlockFormat block = cursor.blockFormat();
        list->remove(cursor.block());
        block.setIndent(0);
        cursor.setBlockFormat(block);
        return;
    }
    cursor.createList(QTextListFormat::Style(style));
}

// The indent never goes below 0, so decreasing at indent 0 leaves the block unchanged.
void MailEditor::indent(int delta) {
    QTextCursor cursor = edit_->textCursor();
    QTextBlockFormat block = cursor.blockFormat();
    block.setIndent(qMax(0, block.indent() + delta));
    cursor.setBlockFormat(block);
}

// The greedy (.*) runs to the last closing body tag, and DotMatchesEverythingOption lets the match
// span line breaks. If no body element is found, the whole document HTML is returned.
QString MailEditor::BodyHtml() const {
    const QString html = edit_->toHtml();
    static const QRegularExpression body(QStringLiteral(R"(<body[^>]*>(.*)</body>)"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = body.match(html);
    return match.hasMatch() ? match.captured(1).trimmed() : html;
}

// The record of inserted images is cleared because the previous pictures leave the document with
// its text. Qt::mightBeRichText is a heuristic: text it judges plain is set literally, so any "<"
// or "&" in it shows as typed.
void MailEditor::SetBodyHtml(const QString& text) {
    insertedImages_.clear();
    edit_->clear();
    if (Qt::mightBeRichText(text))
        edit_->setHtml(text);
    else
        edit_->setPlainText(text);
}

QString MailEditor::plainText() const {
    // Pictures stand in the text as object characters; plain text has no place for them.
    return edit_->toPlainText().remove(QChar::ObjectReplacementCharacter);
}
