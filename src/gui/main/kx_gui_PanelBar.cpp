// kx_gui_PanelBar.cpp: a status bar of numbered text panels
#include "gui/main/kx_gui_PanelBar.h"
#include <QHBoxLayout>
#include <QPainter>

// Shows a row of sunken text panels and cuts each text to fit while painting. TPanelBar creates
// the labels and writes their text and elide flag directly. A label keeps the full text and works
// out the short form on each paint, so a resize needs no new SetText.
class TPanelLabel final : public QFrame
{
public:
    explicit TPanelLabel(QWidget* Parent)
        : QFrame(Parent)
    {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setMinimumHeight(fontMetrics().height() + 6);
    }
    QString Text;
    bool ElidePaths = false;

protected:
    void paintEvent(QPaintEvent* Event) override
    {
        QFrame::paintEvent(Event);
        QPainter p(this);
        const QRect r = contentsRect().adjusted(3, 0, -3, 0);
        const QString shown = ElidePaths ? ShortenPath(Text, fontMetrics(), r.width())
                                         : fontMetrics().elidedText(Text, Qt::ElideRight, r.width());
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
};

TPanelBar::TPanelBar(const QString& Name, const std::vector<int>& Widths, QWidget* Parent)
    : QFrame(Parent)
{
    setObjectName(Name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 1, 0, 1);
    layout->setSpacing(2);
    for (int w : Widths) {
        auto* panel = new TPanelLabel(this);
        if (w > 0)
            panel->setFixedWidth(w);
        // Panels without a fixed width get stretch 1 and share the spare room; fixed ones get 0.
        layout->addWidget(panel, w > 0 ? 0 : 1);
        m_panels.push_back(panel);
    }
}

QString TPanelBar::Text(int Panel) const
{
    return Panel >= 0 && Panel < PanelCount() ? m_panels[size_t(Panel)]->Text : QString();
}

void TPanelBar::SetText(int Panel, const QString& Text)
{
    // An unchanged text returns early, which spares a repaint; a panel number out of range is
    // ignored.
    if (Panel < 0 || Panel >= PanelCount() || m_panels[size_t(Panel)]->Text == Text)
        return;
    m_panels[size_t(Panel)]->Text = Text;
    m_panels[size_t(Panel)]->setToolTip(Text);
    m_panels[size_t(Panel)]->update();
}

void TPanelBar::SetElidePaths(bool On)
{
    for (TPanelLabel* p : m_panels)
        p->ElidePaths = On;
}

QString ShortenPath(const QString& Path, const QFontMetrics& Metrics, int Width)
{
    if (Metrics.horizontalAdvance(Path) <= Width)
        return Path;
    const QChar sep = Path.contains(u'/') ? u'/' : u'\\';
    const QStringList parts = Path.split(sep);
    // Keep the first part and as much of the end as fits, dropping folders after the first.
    for (qsizetype drop = 1; drop + 1 < parts.size(); ++drop) {
        // For C:\a\b\c.txt the first try is C:\...\b\c.txt and the second C:\...\c.txt. The loop
        // ends there, so the last part is kept whole.
        const QString text = parts.first() + sep + QStringLiteral("...") + sep + parts.mid(1 + drop).join(sep);
        if (Metrics.horizontalAdvance(text) <= Width)
            return text;
    }
    // Reached when the path has fewer than three parts or when even the shortest form is too wide.
    return Metrics.elidedText(Path, Qt::ElideMiddle, Width);
}
