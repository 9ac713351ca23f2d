#pragma once

#include <functional>

#include <QList>
#include <QObject>

// A stack of apply/cancel handlers: the window's own at the bottom, a panel's mode (cropping, picking a
// point) above it. Apply and cancel go to the top handler.
class GlobalOperationsManager : public QObject {
  Q_OBJECT

public:
  struct Handler {
    std::function<void()> apply;
    std::function<void()> cancel;
    std::function<void()> deactivate;
    std::function<void()> activate;
  };

  explicit GlobalOperationsManager(QObject *parent = nullptr);

  // The manager does not own the record.
  void pushHandler(Handler *handler);
  void removeHandler(Handler *handler);

public slots:
  void apply();
  void cancel();

private:
  QList<Handler *> m_handlers;
};
