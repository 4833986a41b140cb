// Hand-written members of Vemo::ShipJA::ManufacturingPreparationBuilder:
// preparing selected steel components for manufacturing with the values
// kept per component (name, type, size, material, form, description) and a
// section number and project common to all.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <memory>
#include <unordered_map>
#include <vector>

#include "vemo/selection.h"
#include "vemo/ustring.h"
namespace Vemo {
namespace ShipJA {
// A component's prototype tag and its value list, in the order of the
// manufacturing-preparation values (section number and project follow the
// six once committed).
using ManufacturingPreparationMap = std::unordered_map<tag_t, std::vector<Vemo::UString>>;
}  // namespace ShipJA
}  // namespace Vemo
#else
public:
    Vemo::SELECT_OBJECT_list* GetSteelComponents() const { return m_steelComponents; }
    // The map the builder works with (the one it made, unless another was set).
    ManufacturingPreparationMap* AttributeMap() const {
        return static_cast<ManufacturingPreparationMap*>(m_partAttributesMap);
    }
    // The value list of a component (any occurrence of it), null when it was
    // not initialised.
    std::vector<Vemo::UString>* ValuesOf(tag_t component) const;
    // Puts the component's initial values into the map, from its first body
    // for manufacturing: an empty type becomes the sheet identifier, an
    // empty size the body's thickness (not for profiles), an empty name the
    // type. 0, or the body search's code with nothing added. A component
    // already there keeps its values.
    int InitializeDesignElementAttributes(tag_t component);
    // 0 when every selected component has all of name, type, size, material
    // and form; 3686523 for one never initialised, 3686524 for one missing a
    // value.
    int validate_nothrow() override;
    // Writes every selected component's values with the section number and
    // project to its bodies and part; raises the validation's code with
    // nothing written.
    tag_t commit() override;
    char* ask_journal_class_name() const override;

private:
    // The map made by InitCreate; it lives as long as the builder.
    std::unique_ptr<ManufacturingPreparationMap> m_ownedMap;
#endif
