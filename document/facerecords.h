#pragma once

#include <vector>

#include <QList>
#include <QMetaType>

#include "platform/engine/vtlface.h"

Q_DECLARE_METATYPE(VTL_FACE)

// Registers "VTL_FACE" and "QList<VTL_FACE>" so that face lists pass through queued signals and
// variants. Safe to call more than once.
void registerFaceMetaTypes();

// Recomputes the face box and roll angle from the two eye points: a square of 2.2 times the eye
// distance around the point half an eye distance below the middle of the eye line.
void updateBoxFromEyes(VTL_FACE &face);

// The records handed to the platform for the user's faces: only id, roll and eyes are taken over, the
// boxes are recomputed from the eyes. Empty for an empty list.
std::vector<VTL_FACE> toEngineFaces(const QList<VTL_FACE> &faces);
