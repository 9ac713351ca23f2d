#pragma once

#include <cstdint>
#include <vector>

#include "platform/params/paramfield.h"

// The builder of the parameter table's rows, for the table alone.
namespace paramrow {

using P = VTLParams;

// One row of the table, built by naming its columns one after another.
class ParamRow {
public:
  ParamRow(const char *name, ParamMember member, ParamRole role, PresetXmlForm form, ParamValue value) {
    m_field.name = name;
    m_field.member = member;
    m_field.role = role;
    m_field.form = form;
    m_field.defaultValue = value;
  }

  operator ParamField() const { return m_field; }

  ParamRow ranged(double minimum, double maximum) const {
    return with([&](ParamField &f) {
      f.minimum = minimum;
      f.maximum = maximum;
    });
  }
  // The narrower upper end a panel offers for the whole photo (the layers keep the full range).
  ParamRow wholePhotoUpTo(double maximum) const {
    return with([&](ParamField &f) { f.wholePhotoMaximum = maximum; });
  }
  // The row under a group switch.
  ParamRow under(bool P::*group) const {
    return with([&](ParamField &f) { f.group = group; });
  }
  ParamRow notStored() const {
    return with([](ParamField &f) { f.form = PresetXmlForm::NotStored; });
  }
  ParamRow switchRole() const {
    return with([](ParamField &f) { f.role = ParamRole::Switch; });
  }
  // Places in "correction" and in the older layout's "correction".
  ParamRow file(int correction, int older = -1) const {
    return with([&](ParamField &f) {
      f.file.correction = correction;
      f.file.older = older;
    });
  }
  ParamRow layerFile(int place) const {
    return with([&](ParamField &f) { f.file.layer = place; });
  }
  ParamRow formerly(const char *key) const {
    return with([&](ParamField &f) { f.file.formerKey = key; });
  }
  ParamRow older(const char *key, OlderXmlForm form = OlderXmlForm::Same) const {
    return with([&](ParamField &f) {
      f.file.olderKey = key;
      f.file.olderForm = form;
    });
  }
  ParamRow by(bool P::*onSwitch) const {
    return with([&](ParamField &f) { f.onSwitch = onSwitch; });
  }
  ParamRow scales(StrengthScaling scaling) const {
    return with([&](ParamField &f) { f.scaling = scaling; });
  }
  ParamRow usage(int slot, UsageForm form, const char *key = nullptr, bool byRange = false) const {
    return with([&](ParamField &f) { f.usage = {slot, form, key, byRange}; });
  }
  // The lines of version 7 of the interface.
  ParamRow core(int place, const char *key, ExportForm form, const ExportChoices &choices = {}) const {
    return exports(ApiVersion::Seven, ExportSection::Core, place, key, form, choices);
  }
  ParamRow noise(int place, const char *key, ExportForm form) const {
    return exports(ApiVersion::Seven, ExportSection::Noise, place, key, form);
  }
  ParamRow face(int place, const char *key, ExportForm form, const ExportChoices &choices = {}) const {
    return exports(ApiVersion::Seven, ExportSection::Face, place, key, form, choices);
  }
  ParamRow newer(int place, const char *key, ExportForm form) const {
    return exports(ApiVersion::Seven, ExportSection::Newer, place, key, form);
  }
  ParamRow layer(int place, const char *key, ExportForm form) const {
    return exports(ApiVersion::Seven, ExportSection::Layer, place, key, form);
  }
  // A line of version 6.1.
  ParamRow six(ExportSection section, int place, const char *key, ExportForm form,
               const ExportChoices &choices = {}) const {
    return exports(ApiVersion::Six, section, place, key, form, choices);
  }
  ParamRow exports(ApiVersion version, ExportSection section, int place, const char *key, ExportForm form,
                   const ExportChoices &choices = {}) const {
    return with([&](ParamField &f) { f.exported.push_back({version, section, place, key, form, choices}); });
  }
  ParamRow ownRule() const {
    return with([](ParamField &f) { f.comparison = Comparison::OwnRule; });
  }
  ParamRow neverCompared() const {
    return with([](ParamField &f) { f.comparison = Comparison::Never; });
  }
  ParamRow faceFeature() const {
    return with([](ParamField &f) { f.faceFeature = true; });
  }
  ParamRow beyondApi() const {
    return with([](ParamField &f) { f.beyondApi = true; });
  }
  ParamRow engineComparison(Comparison comparison) const {
    return with([comparison](ParamField &f) { f.engineComparison = comparison; });
  }
  ParamRow finalStep() const {
    return with([](ParamField &f) { f.finalStep = true; });
  }
  ParamRow coreSwitch() const {
    return with([](ParamField &f) { f.coreSwitch = true; });
  }

private:
  template <typename Change> ParamRow with(Change change) const {
    ParamRow row = *this;
    change(row.m_field);
    return row;
  }
  ParamField m_field;
};

// The rows of each kind of field, by what a preset file keeps of them.
ParamRow groupSwitch(const char *name, bool P::*member, bool value);
ParamRow whole(const char *name, int P::*member, double minimum, double maximum, int value);
// A whole number the engine takes as it comes, with no control of its own.
ParamRow selector(const char *name, int P::*member, int value);
ParamRow mode(const char *name, int P::*member, double minimum, double maximum, int value);
ParamRow percent(const char *name, float P::*member, double minimum, double maximum, float value);
ParamRow real(const char *name, float P::*member, double minimum, double maximum, float value);
ParamRow colour(const char *name, std::uint32_t P::*member, std::uint32_t value);
ParamRow look(const char *name, LutKey P::*member, const char *hex = "");
// The row under a group switch.
ParamRow under(bool P::*group, const ParamRow &row);
ParamRow toggle(const char *name, bool P::*member, bool P::*group, bool value);
// The row as preset files do not keep it.
ParamRow notStored(const ParamRow &row);

} // namespace paramrow
