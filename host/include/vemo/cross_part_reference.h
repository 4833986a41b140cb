// References that a part keeps to objects it does not hold: an object of
// another part, or an object seen through an assembly (an occurrence).
//
// A part file stores tags of its own objects only, and occurrences are
// session objects that are never stored. A holder that must keep such a
// target stores instead the tag of a cross-part reference: a small object of
// the holder's own part that names the target in a way that stays the same
// when the parts are saved and loaded again:
//   - the target's part by name, and the target within it by an anchor, an
//     object the service adds to the target's part beside the target (one
//     anchor per target, kept for later references); the anchor holds the
//     target's tag as any object of that part would and an identifier of its
//     own, so the target is found again once its part is loaded (the
//     target's part must be saved for the anchor to outlive the session);
//   - for an occurrence, in addition the assembly's root part by name and the
//     component at each level down by its place among its parent's
//     components.
// The file format does not change: references and anchors are stored objects
// as any other, and files written before hold none of them.
#pragma once
#include <string>
#include <vector>

#include "vemo/types.h"

// Codes of a reference that cannot be followed now (texts of the object
// manager's block).
enum {
    XREF_ERR_PART_NOT_LOADED = 580309,  // a part the reference names is not loaded in the session
    XREF_ERR_TARGET_GONE = 580310       // the parts are loaded but the target is no longer there
};

// Where a part occurrence lies, as references name it: its assembly's root
// part by name and the place of each component among its parent's
// components, from the root down. False when a component is no longer among
// its parent's or the root part is not loaded.
bool XREF_describe_part_occ(tag_t partOcc, std::string* root, std::vector<int>* places);

// Whether `target` must be kept by a cross-part reference when an object of
// `holder`'s part refers to it: an object occurrence, or an object of
// another part. False for NULL_TAG, dead tags, objects of the holder's own
// part and a holder of no part (the session's objects are never stored).
bool XREF_needs_reference(tag_t holder, tag_t target);

// A new cross-part reference in `holder`'s part to `target`, an object
// occurrence or an object of another loaded part. Raises
// ERROR_INVALID_ARGUMENT for anything else (a dead tag, a part occurrence, an
// object of the holder's part or of no part).
tag_t XREF_create(tag_t holder, tag_t target);

// Whether the tag is a cross-part reference.
bool XREF_is_reference(tag_t tag);

// The target a reference stands for in the session: 0 and the target, or
// XREF_ERR_PART_NOT_LOADED / XREF_ERR_TARGET_GONE with *target NULL_TAG (and
// `why`, when given, a text naming the part or component that is missing).
// ERROR_INVALID_ARGUMENT for a tag that is no reference.
int XREF_ask_target(tag_t reference, tag_t* target, std::string* why = nullptr);

// A tag as a holder stored it, as the session sees it: a reference's target
// (NULL_TAG while it cannot be followed), any other tag as it is.
tag_t XREF_resolve(tag_t stored);

// What a holder stores for `target`: `current` when that is a reference
// already standing for the target, else a new reference when the target
// needs one, else the target itself.
tag_t XREF_store(tag_t holder, tag_t target, tag_t current = NULL_TAG);
