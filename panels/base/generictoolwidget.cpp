#include "panels/base/generictoolwidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include "looks/look.h"
#include "looks/lookgroup.h"
#include "views/modifierbutton.h"
#include "widgets/wheeleventfilter.h"
#include "widgets/widgeteventfilter.h"

GenericToolWidget::GenericToolWidget(QWidget *parent) : QWidget(parent) {}

GenericToolWidget::GenericToolWidget(const QString &title, QWidget *parent) : QWidget(parent) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_header = new QPushButton(title, this);
  m_header->setObjectName(QStringLiteral("groupHeader"));
  m_header->setCheckable(true);
  m_header->setChecked(true);
  m_header->setFlat(true);
  // The style sheet draws every panel header alike through these two properties.
  m_header->setProperty("isGroup", true);
  m_header->setProperty("groupButton", true);
  layout->addWidget(m_header);
  m_body = new QWidget(this);
  m_bodyLayout = new QVBoxLayout(m_body);
  m_bodyLayout->setContentsMargins(12, 0, 12, 8);
  layout->addWidget(m_body);
  connect(m_header, &QPushButton::toggled, m_body, &QWidget::setVisible);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GenericToolWidget::setAutoCollapse(bool on) {
  m_autoCollapse = on;
  applyAutoCollapse();
}

void GenericToolWidget::addControlGroup(const QVector<QWidget *> &widgets) {
  auto *filter = new WidgetEventFilter({QEvent::MouseButtonRelease}, this);
  filter->addWidgets(widgets);
  filter->setCallback([this](QWidget *first) { return controlGroupReleased(first); });
}

bool GenericToolWidget::controlGroupReleased(QWidget *first) {
  if (first == nullptr || !m_autoEnable)
    return false;
  const bool groupWasOff = m_groupSwitch != nullptr && !m_groupSwitch->isChecked();
  auto switchGroupOn = [&] {
    if (groupWasOff)
      m_groupSwitch->setChecked(true);
  };
  if (auto *box = qobject_cast<QCheckBox *>(first)) {
    switchGroupOn();
    if (box->isChecked())
      return false;
    box->setChecked(true);
    return true;
  }
  if (qobject_cast<ModifierButton *>(first) != nullptr) {
    switchGroupOn();
    return false;
  }
  if (auto *button = qobject_cast<QAbstractButton *>(first)) {
    switchGroupOn();
    button->click();
    return true;
  }
  switchGroupOn();
  return groupWasOff;
}

void GenericToolWidget::bindExpandAction(const QString &key, QAction *action, QToolButton *showButton) {
  const bool expanded = QSettings().value(key, true).toBool();
  action->setCheckable(true);
  action->setChecked(expanded);
  showButton->setChecked(expanded);
  showButton->setArrowType(expanded ? Qt::DownArrow : Qt::LeftArrow);
  connect(showButton, &QToolButton::toggled, action, &QAction::setChecked);
  connect(action, &QAction::toggled, showButton, &QToolButton::setChecked);
  connect(action, &QAction::toggled, this, [key, showButton](bool on) {
    showButton->setArrowType(on ? Qt::DownArrow : Qt::LeftArrow);
    QSettings().setValue(key, on);
  });
  addAction(action);
}

void GenericToolWidget::installWheelFilters() {
  for (QObject *object : findChildren<QObject *>()) {
    if (qobject_cast<WheelEventFilter *>(object) != nullptr ||
        qobject_cast<WidgetEventFilter *>(object) != nullptr)
      continue;
    object->installEventFilter(new WheelEventFilter(object));
    // Qt focuses a combo or number box under a turning wheel before any filter sees the turn, so the
    // filter would always find it focused: only a click or the Tab key may focus them.
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget != nullptr && widget->focusPolicy() == Qt::WheelFocus)
      widget->setFocusPolicy(Qt::StrongFocus);
  }
}

bool GenericToolWidget::fillLookComboBox(const QList<LookGroup *> &groups, QComboBox *combo,
                                         bool withNoneItem) {
  // Filling is not a user's choice: no change may reach the owner.
  const bool wasBlocked = blockSignals(true);
  combo->clear();
  auto *model = new QStandardItemModel(combo);
  bool hasLook = false;
  if (withNoneItem) {
    auto *none = new QStandardItem(tr("None"));
    none->setToolTip(none->text());
    none->setData(QString(32, QLatin1Char('0')), Qt::UserRole);
    model->appendRow(none);
  }
  for (const LookGroup *group : groups) {
    if (group == nullptr)
      continue;
    for (const Look *look : group->looks()) {
      auto *item = new QStandardItem(look->name());
      item->setToolTip(item->text());
      item->setData(look->id(), Qt::UserRole);
      model->appendRow(item);
      hasLook = true;
    }
  }
  // The combo deletes the model it held when that model is its child, as every model filled here is.
  combo->setModel(model);
  blockSignals(wasBlocked);
  return hasLook;
}

void GenericToolWidget::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Accessible names follow the object names, which are only known once the form has named the panel.
  setAccessibleName(objectName());
  for (QWidget *child : findChildren<QWidget *>())
    if (!child->objectName().isEmpty())
      child->setAccessibleName(objectName() + QLatin1Char('/') + child->objectName());
}
