#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QStringList>

class ClientDataSet;

// The branch edit of the kit: digits and backspace only; on leaving the field the
// text is checked against the authorised branches (the window assigns UserBranches when it is
// shown): green when granted, red with white text and "Filial inválida." when not, standard
// colours when empty or unrestricted. Marked with the kBranchEditProperty of the base window.
class TMDFilialEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QStringList authorisedBranches READ Filial_Autorizada WRITE setFilial_Autorizada)
    Q_PROPERTY(int Value READ Value WRITE setValue)

public:
    explicit TMDFilialEdit(QWidget* parent = nullptr);

    // Empty: no restriction. Setting copies the list.
    const QStringList& Filial_Autorizada() const { return authorised_; }
    void setFilial_Autorizada(const QStringList& branches) { authorised_ = branches; }
    // The text as an integer, 0 when it is not one; setting writes the decimal form.
    int Value() const;
    void setValue(int value);

    // Colours the field; throws QvError("Filial inválida.") after asking for the focus back when
    // the text names a branch outside the list (compared whole and exactly, not trimmed).
    void CheckBranch();
    // Whether a key (as typed text) passes the key filter: backspace and 0-9.
    static bool acceptsKey(QChar key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void paint(const QColor& base, const QColor& text);
    QStringList authorised_;
};

// The data-aware variant: shows and writes one field of a client dataset's current row.
class TMDDBFilialEdit : public TMDFilialEdit {
    Q_OBJECT

public:
    explicit TMDDBFilialEdit(QWidget* parent = nullptr);
    void setDataField(ClientDataSet* dataSet, const QString& fieldName);
    ClientDataSet* dataSet() const { return dataSet_; }
    const QString& fieldName() const { return fieldName_; }

private:
    void readField();
    void writeField();
    QPointer<ClientDataSet> dataSet_;
    QString fieldName_;
    bool reading_ = false;
};
