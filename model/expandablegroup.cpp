/*
 * Setting the state it already has returns early, so views connected both ways cannot signal in
 * circles.
 */
#include "model/expandablegroup.h"

ExpandableGroup::ExpandableGroup(QObject *parent) : QObject(parent) {}

ExpandableGroup::~ExpandableGroup() = default;

void ExpandableGroup::setExpanded(bool expanded) {
  if (m_expanded == expanded)
    return;
  m_expanded = expanded;
  emit statusChanged(expanded);
}
