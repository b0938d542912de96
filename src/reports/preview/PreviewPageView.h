#pragma once

#include "reports/engine/ReportDocument.h"

#include <QWidget>

namespace qv::report {

// One laid-out page drawn at a zoom (96 dpi × zoom), with an optional highlighted primitive.
class PreviewPageView : public QWidget {
    Q_OBJECT

public:
    explicit PreviewPageView(QWidget* parent = nullptr) : QWidget(parent) {}

    // Draws the page into its own picture at once; the page itself is not kept (the preview's
    // page list grows while the layout runs).
    void setPage(const Page* page, double zoom);
    void setHighlight(const QRectF& mm) {
        highlight_ = mm;
        update();
    }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF pageSize_; // mm; empty = no page
    double zoom_ = 1;
    QRectF highlight_;
    QImage cache_;
};

} // namespace qv::report
