#include "app/style.h"

// White-grey pages, group boxes with rounded title tabs, flat buttons that
// light up under the mouse, and a slim rounded progress bar.
QString VagloStyleSheet() {
  return QStringLiteral(R"(
* {
  font-family: "Arial", "Nimbus Sans", "Liberation Sans", "DejaVu Sans";
  font-size: 11px;
  color: #1f2933;
}
QWidget#Form1, QDialog#MessageForm {
  background: #e9edf2;
}
QTabWidget::pane {
  border: 1px solid #c5ccd6;
  border-radius: 6px;
  background: #fbfbfb;
  top: -1px;
}
QTabWidget > QWidget > QWidget {
  background: #fbfbfb;
}
QTabBar::tab {
  background: #dfe5ec;
  border: 1px solid #c5ccd6;
  border-bottom: none;
  border-top-left-radius: 6px;
  border-top-right-radius: 6px;
  padding: 4px 12px;
  margin-right: 2px;
  color: #4a5562;
}
QTabBar::tab:selected {
  background: #fbfbfb;
  color: #1f2933;
  font-weight: bold;
}
QTabBar::tab:hover:!selected {
  background: #eef2f6;
}
QGroupBox {
  background: #fbfbfb;
  border: 1px solid #cfd6de;
  border-radius: 6px;
  margin-top: 8px;
}
QGroupBox::title {
  subcontrol-origin: margin;
  subcontrol-position: top left;
  left: 10px;
  padding: 1px 8px;
  background: #3b4a5c;
  color: #ffffff;
  border-radius: 7px;
  font-weight: bold;
}
QPushButton {
  background: #f1f4f7;
  border: 1px solid #c5ccd6;
  border-radius: 4px;
  padding: 2px 6px;
}
QPushButton:hover {
  background: #e3ecf7;
  border-color: #7ea6d6;
}
QPushButton:pressed {
  background: #cfdff2;
}
QPushButton:disabled, QToolButton:disabled {
  color: #a3acb7;
  background: #f4f5f7;
  border-color: #dde2e8;
}
QPushButton[small="true"] {
  padding: 0px 2px;
  font-size: 10px;
  font-family: "Arial", "Nimbus Sans";
}
QToolButton {
  background: transparent;
  border: 1px solid transparent;
  border-radius: 4px;
}
QToolButton:hover {
  background: #e3ecf7;
  border-color: #7ea6d6;
}
QToolButton:pressed {
  background: #cfdff2;
}
QLineEdit, QPlainTextEdit, QListWidget, QScrollArea {
  background: #ffffff;
  border: 1px solid #c5ccd6;
  border-radius: 3px;
  selection-background-color: #2f7dd1;
}
QLineEdit:read-only {
  background: #f4f6f8;
  color: #4a5562;
}
QListWidget#ListView1 {
  background: #fbfbfb;
}
QPlainTextEdit#videoinfomemo {
  color: #6b7683;
}
QScrollArea > QWidget > QWidget {
  background: #ffffff;
}
TSpinEdit QLineEdit {
  border-top-right-radius: 0px;
  border-bottom-right-radius: 0px;
  padding: 0px 2px;
}
TSpinEdit QToolButton {
  background: #eef1f5;
  border: 1px solid #c5ccd6;
  border-radius: 0px;
}
TSpinEdit QToolButton#up {
  border-top-right-radius: 3px;
  border-bottom: none;
}
TSpinEdit QToolButton#down {
  border-bottom-right-radius: 3px;
}
TSpinEdit QToolButton:hover {
  background: #dbe7f5;
}
QLabel[grey="true"] {
  color: #7b8794;
}
QLabel#Label2 {
  color: #3b4a5c;
}
QLabel#MessageFormTitle {
  background: #3b4a5c;
  color: #ffffff;
  border-radius: 8px;
  padding-left: 10px;
  font-weight: bold;
}
QProgressBar {
  background: #ffffff;
  border: 1px solid #c5ccd6;
  border-radius: 5px;
  text-align: center;
  font-size: 9px;
}
QProgressBar::chunk {
  background: #2f7dd1;
  border-radius: 4px;
}
QSlider::groove:horizontal {
  height: 4px;
  background: #d5dce4;
  border-radius: 2px;
}
QSlider::sub-page:horizontal {
  background: #2f7dd1;
  border-radius: 2px;
}
QSlider::handle:horizontal {
  background: #ffffff;
  border: 1px solid #7b8794;
  width: 10px;
  margin: -5px 0;
  border-radius: 5px;
}
QSlider::handle:horizontal:hover {
  border-color: #2f7dd1;
}
QSlider::handle:horizontal:disabled {
  border-color: #c5ccd6;
}
QCheckBox, QRadioButton {
  spacing: 4px;
}
QToolTip {
  background: #3b4a5c;
  color: #ffffff;
  border: none;
  padding: 2px 4px;
}
)");
}
