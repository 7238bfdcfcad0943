// kx_gui_PanelBar.h: a status bar of numbered text panels
#pragma once
#include <QFrame>
#include <QLabel>
#include <vector>

class TPanelLabel;

/// Panels are numbered from 0; a panel with width 0 takes the room left. With ElidePaths the
/// text of a too narrow panel loses its middle folders ("/home/.../music/a.kxc").
class TPanelBar final : public QFrame
{
    Q_OBJECT
public:
    TPanelBar(const QString& Name, const std::vector<int>& Widths, QWidget* Parent = nullptr);

    int PanelCount() const { return int(m_panels.size()); }
    QString Text(int Panel) const;
    void SetText(int Panel, const QString& Text);
    void SetElidePaths(bool On);

private:
    std::vector<TPanelLabel*> m_panels; // owned by Qt as children
};

/// Shortens a path to Width pixels by putting "..." in place of whole middle folders, keeping
/// the start and the last part; falls back to cutting the middle of the text.
QString ShortenPath(const QString& Path, const QFontMetrics& Metrics, int Width);
