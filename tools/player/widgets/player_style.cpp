#include "player_style.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace travik::player {

void ApplyPlayerStyle(QApplication& app) {
    app.setStyle(QStyleFactory::create("Fusion"));
    const QColor body("#1B1F24"), surface("#2D333B"), text("#E6E8EB"), accent("#3DA5FF"),
        muted("#5C6570"), title("#14171B");
    QPalette p;
    p.setColor(QPalette::Window, body);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, title);
    p.setColor(QPalette::AlternateBase, QColor("#23282F"));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, surface);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, title);
    p.setColor(QPalette::ToolTipBase, surface);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, muted);
    p.setColor(QPalette::Link, accent);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, muted);
    }
    p.setColor(QPalette::Disabled, QPalette::Button, QColor("#24292F"));
    app.setPalette(p);
    app.setStyleSheet(R"(
        QToolButton, QPushButton {
            background: #2D333B; color: #E6E8EB; border: 1px solid #15191D;
            border-top-color: #3A414A; border-radius: 4px; padding: 4px 8px; min-height: 22px;
        }
        QToolButton:hover, QPushButton:hover { background: #353C45; color: #3DA5FF; }
        QToolButton:pressed, QPushButton:pressed { background: #23282F; padding: 5px 7px 3px 9px; }
        QToolButton:checked { color: #3DA5FF; border-bottom: 2px solid #3DA5FF; }
        QToolButton:disabled, QPushButton:disabled { background: #24292F; color: #5C6570; }
        QComboBox { background: #2D333B; border: 1px solid #15191D; border-radius: 4px;
                    padding: 3px 8px; min-height: 22px; }
        QTreeWidget { background: #14171B; border: 1px solid #2D333B; }
        QTreeWidget::item:selected { background: #3DA5FF; color: #14171B; }
        QHeaderView::section { background: #23282F; color: #E6E8EB; border: none;
                               border-right: 1px solid #15191D; padding: 3px 6px; }
        QDockWidget::title { background: #14171B; padding: 4px; }
        QStatusBar { background: #14171B; color: #AEB4BB; }
        QLabel#banner { border-radius: 4px; padding: 6px 10px; }
        QLabel#banner[kind="warning"] { background: #4A3B16; color: #FFD38A; }
        QLabel#banner[kind="error"] { background: #4B1E21; color: #FFB3B5; }
        QLabel#details { color: #AEB4BB; }
        QLabel#clock { color: #E6E8EB; font-family: "DejaVu Sans Mono"; }
    )");
}

}  // namespace travik::player
