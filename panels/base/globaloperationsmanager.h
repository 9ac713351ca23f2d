#pragma once

#include <functional>

#include <QList>
#include <QObject>

// What one party does with the window's apply and cancel commands while it is on top of the stack, and
// what it hears when it is covered or uncovered. Any callback may be left unset. The party owns it.
struct GlobalOperationHandler {
  std::function<void()> apply;
  std::function<void()> cancel;
  std::function<void()> deactivate;
  std::function<void()> activate;
};

// A stack of apply/cancel handlers: the window's own at the bottom, a panel's mode (cropping, picking a
// point) above it. Apply and cancel go to the top handler.
class GlobalOperationsManager : public QObject {
  Q_OBJECT

public:
  using Handler = GlobalOperationHandler;

  explicit GlobalOperationsManager(QObject *parent = nullptr);

  // The manager does not own the record. A record is never held twice: pushing one already held
  // moves it to the top.
  void pushHandler(GlobalOperationHandler *handler);
  void removeHandler(GlobalOperationHandler *handler);
  bool contains(const GlobalOperationHandler *handler) const;
  const GlobalOperationHandler *top() const { return m_handlers.isEmpty() ? nullptr : m_handlers.last(); }

public slots:
  void apply();
  void cancel();

private:
  QList<GlobalOperationHandler *> m_handlers;
};
