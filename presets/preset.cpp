/*
 * Builds a preset around a four-layer parameter set and provides its texts, icon, copying and
 * comparison. Names and descriptions share one language lookup, and the resulting name also feeds
 * the drawn icon when the icon records yield none. Copying moves values into the parameter set the
 * preset already owns, so pointers from params() stay valid, and it emits no change signal.
 */
#include "presets/preset.h"

#include <QDir>

#include "environment/environment.h"
#include "model/qvtlparams.h"
#include "presets/gradfilterpresets.h"
#include "presets/presetsvgicon.h"
#include "presets/presettexticon.h"

namespace {

const char *const kDefaultVignette = "Light Portrait Vignette";
const char *const kIconResourceFolder = ":/Style/preset_icons/";

// Only the presence of a key is tested, so an entry with empty text still wins over the fallbacks.
// With keys "de" and "fr" and the language "it", the result is the "de" text, because QMap sorts
// its keys.
QString lookUp(const QMap<QString, QString> &map, const QString &lang) {
  const QString language = lang.isNull() ? Environment::uiLanguage() : lang;
  auto it = map.constFind(language);
  if (it != map.constEnd())
    return it.value();
  it = map.constFind(QStringLiteral("user"));
  if (it != map.constEnd())
    return it.value();
  it = map.constFind(QStringLiteral("en"));
  if (it != map.constEnd())
    return it.value();
  return map.isEmpty() ? QString() : map.first();
}

void registerMetaType() {
  static const int id = qRegisterMetaType<QSharedPointer<Preset>>("QSharedPointer<Preset>");
  Q_UNUSED(id);
}

} // namespace

Preset::Preset() : m_params(std::make_unique<QVTLParams>(4)) {
  registerMetaType();
  // Every new preset carries the light vignette in its graduated layers, switched off; it is found by
  // its English caption, which does not change with the interface language.
  applyGradFilterPresetBySource(builtInGradFilterPresets(), m_params.get(),
                                QString::fromLatin1(kDefaultVignette));
  // Comes after the fill, so the filter ends up off whatever the fill has set.
  m_params->setGradFilterEnabled(false);
  m_params->block(1).bGroupFinishing = false;
  m_params->block(2).bGroupFinishing = false;
}

// Defined here because the header only declares QVTLParams, and unique_ptr needs the complete type
// to delete it.
Preset::~Preset() = default;

QString Preset::name(const QString &lang) const {
  return lookUp(m_names, lang).trimmed();
}

QString Preset::description(const QString &lang) const {
  return lookUp(m_descriptions, lang);
}

// With the keys "en" and "user" and the language "de", only "user" changes, and name("de") then
// finds the new text through the fallback. With "en" alone nothing changes.
void Preset::setName(const QString &name, const QString &lang) {
  const QString language = lang.isNull() ? Environment::uiLanguage() : lang;
  if (m_names.contains(language))
    m_names[language] = name;
  const QString user = QStringLiteral("user");
  if (m_names.contains(user))
    m_names[user] = name;
}

PresetIcon Preset::iconOfFormat(const QString &format) const {
  for (const PresetIcon &record : m_icons) {
    if (record.format == format)
      return record;
  }
  return PresetIcon();
}

bool Preset::isBuiltInIconPath(const QString &path) {
  const QString folder = QString::fromLatin1(kIconResourceFolder);
  // Both checks are needed: ":/Style/preset_icons/../a.svg" passes the first, but cleans to
  // ":/Style/a.svg" and fails the second.
  return path.startsWith(folder) && QDir::cleanPath(path).startsWith(folder);
}

QIcon Preset::icon() {
  if (!m_cachedIcon.isNull())
    return m_cachedIcon;
  const PresetIcon svg = iconOfFormat(QStringLiteral("svg"));
  if (!svg.format.isEmpty())
    m_cachedIcon = PresetSvgIcon(svg.data).icon();
  // Handled after the SVG record, so a "builtIn" record replaces its icon when both exist.
  const PresetIcon builtIn = iconOfFormat(QStringLiteral("builtIn"));
  if (!builtIn.format.isEmpty()) {
    // A record naming anything but our own icon resources reads as an unreadable file.
    const QString path = QString::fromUtf8(builtIn.data);
    const QByteArray bytes = isBuiltInIconPath(path) ? PresetSvgIcon::readSvgFile(path) : QByteArray();
    m_cachedIcon = PresetSvgIcon(bytes).icon();
  }
  if (m_cachedIcon.isNull())
    m_cachedIcon = PresetTextIcon(name()).icon();
  return m_cachedIcon;
}

VTLParams &Preset::paramsBlock(int layer) {
  return m_params->block(layer);
}

const VTLParams &Preset::paramsBlock(int layer) const {
  return m_params->block(layer);
}

void Preset::copyParamsFrom(const Preset &other) {
  m_params->copyValues(*other.m_params);
}

// A QObject cannot be copied as a whole, so each new member has to be added here by hand.
void Preset::copyFrom(const Preset &other) {
  if (&other == this)
    return;
  m_names = other.m_names;
  m_descriptions = other.m_descriptions;
  m_uid = other.m_uid;
  m_version = other.m_version;
  m_current = other.m_current;
  m_readOnly = other.m_readOnly;
  m_group = other.m_group;
  m_builtIn = other.m_builtIn;
  m_icons = other.m_icons;
  m_cachedIcon = other.m_cachedIcon;
  copyParamsFrom(other);
}

// The cached icon is left out as well, being derived from the records and the name.
bool Preset::operator==(const Preset &other) const {
  return *m_params == *other.m_params && m_names == other.m_names && m_icons == other.m_icons &&
         m_descriptions == other.m_descriptions && m_current == other.m_current &&
         m_readOnly == other.m_readOnly && m_version == other.m_version && m_uid == other.m_uid;
}
