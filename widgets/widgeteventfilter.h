#pragma once

#include <functional>

#include <QObject>
#include <QSet>
#include <QVector>

class QWidget;

// Watches a group of widgets for some event types and hands the group's first widget to a callback,
// whose answer says whether the event is consumed.
class WidgetEventFilter : public QObject {
  Q_OBJECT

public:
  using Callback = std::function<bool(QWidget *first)>;

  WidgetEventFilter(const QSet<int> &eventTypes, QObject *parent = nullptr);

  void addWidgets(const QVector<QWidget *> &widgets);
  void setCallback(const Callback &callback) { m_callback = callback; }
  QVector<QWidget *> widgets() const { return m_widgets; }

  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QVector<QWidget *> m_widgets;
  QSet<int> m_eventTypes;
  Callback m_callback;
};
