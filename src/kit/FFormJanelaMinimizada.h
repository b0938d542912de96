#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QMdiSubWindow;
class TfMdiChild;

// The text a bar shows for a caption: the caption itself, or its first 40 characters and "..."
// when it is longer.
QString minimisedLegend(const QString& caption);

// The small bar that stands for a minimised child window in the frame's top-left corner. It
// lives in a frameless sub-window of its own; the child it stands for owns it (deletes it).
// A click or double click anywhere on it brings the child back.
class TfrmFormJanelaMinimizada : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)

public:
    static constexpr int kClientWidth = 296;
    static constexpr int kClientHeight = 38;
    static constexpr QRgb kLegendColour = 0x4183FB;
    static constexpr QRgb kHoverColour = 0x085CF6;

    explicit TfrmFormJanelaMinimizada(TfMdiChild* child);
    ~TfrmFormJanelaMinimizada() override;

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    void SetLegend(const QString& text);
    QString legend() const;
    // The child and where it stood (Left, Top, Width, Height) when it was minimised.
    void setChild(TfMdiChild* child, const QRect& childGeometry);
    TfMdiChild* child() const { return child_; }
    QRect childGeometry() const { return childGeometry_; }
    bool Highlighted() const { return highlighted_; }
    QLabel* lbLegenda() const { return lbLegenda_; }
    QWidget* imgTrigger() const { return imgTrigger_; }
    QMdiSubWindow* subWindow() const;

    void RestoreFromBar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHighlighted(bool on);
    static QPixmap barPicture(QRgb colour);
    static QPixmap restorePicture();

    QPointer<TfMdiChild> child_;
    QRect childGeometry_;
    QPixmap normalPicture_;
    QPixmap hoverPicture_;
    QLabel* imgFundo_ = nullptr;
    QLabel* lbLegenda_ = nullptr;
    QLabel* MDImage1_ = nullptr;
    QWidget* imgTrigger_ = nullptr;
    int tag_ = 0;
    bool highlighted_ = false;
    bool restoring_ = false;
};
