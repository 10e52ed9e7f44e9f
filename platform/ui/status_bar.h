#pragma once

#include <QLabel>
#include <QWidget>

namespace ui {

// One panel of a status bar: its stored width, its edge and its text.
class StatusPanel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(int panelWidth READ panelWidth WRITE setPanelWidth)
    Q_PROPERTY(bool raisedEdge READ raisedEdge WRITE setRaisedEdge)
public:
    explicit StatusPanel(QWidget* parent = nullptr);

    int panelWidth() const { return panelWidth_; }
    void setPanelWidth(int width) { panelWidth_ = width; }
    bool raisedEdge() const { return raised_; }
    void setRaisedEdge(bool raised);

    // Sets the text, redrawing the panel only when the text changes.
    void setPanelText(const QString& text);
    // How often the panel's text actually changed (and so was redrawn).
    int redrawCount() const { return redraws_; }

private:
    int panelWidth_ = 50;
    bool raised_ = false;
    int redraws_ = 0;
};

// A status bar of panels laid out left to right in their order with their
// stored widths; the last one always reaches the bar's right end. It uses
// the system's status-bar font, not its window's.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    QList<StatusPanel*> panels() const;
    StatusPanel* panel(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void layoutPanels();
};

}  // namespace ui
