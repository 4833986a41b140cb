// Helpers shared by the sources of the plate geometry engine only.
#pragma once

#include "ship/no/ind/core/ship_export.h"
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_ops.h"
#include "vemo/om_undo.h"

namespace Vemo {
namespace Ship {
namespace PlateDetail {

namespace K = Vemo::Ship::Kernel;

// Part to kernel units (`pxsfac`[0]) and back.
inline double Scale() { return Units::PartToKernel(); }
inline double InverseScale() { return Units::KernelToPart(); }

// Runs the call; a host error it raises is given this source position,
// logged and reduced to its code (user aborts go on up).
template <typename F>
int Guarded(const char* file, int line, F&& call) {
    try {
        call();
        return 0;
    } catch (Error::Exception& e) {
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        e.SetLocation(file, line);
        int code = e.askCode();
        ERROR_report(e);
        return code;
    }
}
#define PLATE_GUARDED(...) ::Vemo::Ship::PlateDetail::Guarded(__FILE__, __LINE__, [&] { __VA_ARGS__; })

// Deletes the live bodies among the tags (each once); never raises.
void DeleteBodies(const std::vector<tag_t>& bodies);
// Whether the boxes of two kernel entities come within the distance of one
// another (true when either box cannot be found).
bool BoxesMeet(tag_t a, tag_t b, double distance);
inline void DeleteBody(tag_t body) { DeleteBodies({body}); }

// An undo mark closed on every path: `Undo` rolls back to it, the destructor
// deletes it (keeping what was not undone).
class UndoMark {
public:
    explicit UndoMark(const char* name, int visibility = UNDO_ZAN_INVISIBLE)
        : m_name(name), m_mark(UNDO_ZAN_set_mark(visibility, name)) {}
    ~UndoMark() { Delete(); }
    void Undo() {
        if (m_mark) UNDO_ZAN_undo_to_mark(m_mark, m_name);
    }
    void Delete() {
        if (m_mark) UNDO_ZAN_delete_mark(m_mark, m_name);
        m_mark = 0;
    }
    UndoMark(const UndoMark&) = delete;
    UndoMark& operator=(const UndoMark&) = delete;

private:
    const char* m_name;
    int m_mark;
};

// An integer attribute definition of the engine, found by name or made.
tag_t FindOrCreateIntAttdef(const char* name, std::vector<int> owners);
// The definition of that name, or 0.
tag_t FindAttdef(const char* name);
// Sets the first integer of the entity's first attribute of the definition
// (a new attribute when it has none).
void SetFirstAttribInt(tag_t entity, tag_t attdef, int value);
// The first integer of the entity's first attribute of the definition.
bool AskFirstAttribInt(tag_t entity, tag_t attdef, int* value);

// Sews the sheets under an undo mark; when that gives no solid, undoes it
// and sews once more without the sheets the first sewing left out (which
// then stay in the kernel). The solid, or 0 with a non-solid result deleted;
// the code of the last sewing.
KEELFORM_EXPORT int SewIntoSolid(const std::vector<tag_t>& sheets, double tolerance, tag_t* solid);

// The kernel face of a face or face reference of the part.
tag_t KernelFaceOf(tag_t object);
// Points handed around as three doubles.
typedef std::vector<double> Point;

}  // namespace PlateDetail
}  // namespace Ship
}  // namespace Vemo
