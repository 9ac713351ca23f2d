/*
 * Builds a panel from a checkable header button and a looks model that is its child. Checking the
 * header lets the panel grow vertically; unchecking it fixes the height to the size hint.
 */
#include "looks/views/looksviewwidget.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

#include "looks/views/looksmodel.h"

LooksViewWidget::LooksViewWidget(QWidget *parent) : QWidget(parent), m_model(new LooksModel(this)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_header = new QPushButton(tr("LOOKS"), this);
  m_header->setObjectName(QStringLiteral("showButton"));
  m_header->setCheckable(true);
  m_header->setFlat(true);
  m_header->setProperty("isGroup", true);
  m_header->setProperty("groupButton", true);
  layout->addWidget(m_header);
  // Only a toggle triggers this; the constructor leaves the default size policy in place.
  connect(m_header, &QPushButton::toggled, this, &LooksViewWidget::updateSizePolicy);
}

void LooksViewWidget::setLookGroups(const QList<LookGroup *> &groups) {
  m_model->setGroups(groups);
}

void LooksViewWidget::setThumbnailImage(const QString &filePath, QVTLPlatform *) {
  m_thumbnailPath = filePath;
}

void LooksViewWidget::updateSizePolicy() {
  setSizePolicy(QSizePolicy::Preferred, m_header->isChecked() ? QSizePolicy::Expanding : QSizePolicy::Fixed);
}
