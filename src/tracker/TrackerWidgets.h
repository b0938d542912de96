#pragma once

#include "tracker/TrackerText.h"

#include <QString>

class QHBoxLayout;
class QObject;
class TMDDesignPanel;
class TMDPanelForm;
class QLineEdit;
class QTableWidget;
class QWidget;
class TMDButton;

// Small pieces the three ticket windows build alike.
namespace trackerui {

// A kit button with its action picture and object name.
TMDButton* button(const QString& caption, const QString& action, const QString& name, QWidget* parent);
// A row of buttons pushed to the right.
QHBoxLayout* buttonRow(const QList<QWidget*>& buttons);
// The panel form of one of a window's dialogs: caption, single border, centred, system menu.
TMDPanelForm* panelForm(QObject* owner, const QString& name, const QString& caption, TMDDesignPanel* panel);
// A read-only pale yellow field.
QLineEdit* readOnlyField(const QString& name, QWidget* parent);
// The attachment grid ("Arquivo", "Nome Arquivo"), read-only, whole rows selected.
QTableWidget* attachmentGrid(const QString& name, QWidget* parent);
// The grid with "Adicionar Arquivo" and "Remover Arquivo" beside it.
struct AttachmentArea {
    QHBoxLayout* layout = nullptr;
    QTableWidget* grid = nullptr;
    TMDButton* add = nullptr;
    TMDButton* remove = nullptr;
};
AttachmentArea attachmentArea(QWidget* parent);
void fillAttachmentGrid(QTableWidget* grid, const QList<AttachmentRow>& rows);
// The selected row of a grid, or -1.
int selectedRow(const QTableWidget* grid);
// Lets the user pick one file; empty when cancelled.
QString chooseFile(QWidget* parent);

} // namespace trackerui
