#pragma once

#include <QProxyStyle>

// The application's style with our own pictures of files, folders and places. The file dialogs' lists and
// side bar ask the style for them with no widget, which a style sheet does not reach.
class FileIconStyle : public QProxyStyle {
  Q_OBJECT

public:
  using QProxyStyle::QProxyStyle;
  QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                     const QWidget *widget = nullptr) const override;
};
