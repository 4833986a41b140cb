// The one mechanism that carries entities and attributes through modelling
// operations. An operation computes a new shape with Open CASCADE, collects
// the algorithm's history (BRepTools_History: Modified / Generated /
// IsRemoved) and hands both here:
//
// - a sub-shape the operation left untouched keeps its tag (in place) and
//   its attributes;
// - a modified face, edge or vertex with one image keeps its tag (in place);
//   split into several images, the first image keeps the tag and every other
//   image gets a new tag with a copy of the attributes;
// - several old entities merged into one image: the image keeps the first
//   (oldest) entity's tag and attributes, the others die with theirs;
// - a removed entity dies with its attributes; generated entities are new and
//   carry none.
//
// Into a new body (copies, results that are new bodies) the same mapping
// gives every image a new tag with a copy of its source's attributes.
#pragma once
#include <BRepTools_History.hxx>

#include <vector>

#include "kernel_internal.h"

namespace Vemo {
namespace Kernel {

// What became of one old entity.
struct TrackEntry {
    enum Kind { UNCHANGED, MODIFIED, DELETED };
    tag_t oldTag = NULL_TAG;
    Kind kind = UNCHANGED;
    std::vector<tag_t> newTags;
};
typedef std::vector<TrackEntry> Track;

// Replaces the shape of a body in place. A null history keeps only the
// untouched sub-entities.
void ReplaceBodyShape(tag_t body, const TopoDS_Shape& newShape, const Handle(BRepTools_History)& history,
                      Track* track = nullptr);

// Makes a new body of newShape whose entities descend from the tagged
// entities of the source bodies through the history; the new body takes a
// copy of the first source body's attributes.
tag_t CreateDerivedBody(const TopoDS_Shape& newShape, const std::vector<tag_t>& sources,
                        const Handle(BRepTools_History)& history, Track* track = nullptr);

// Carries the tagged entities of other bodies into a body that already holds
// its new shape (a boolean's target after ReplaceBodyShape takes in the
// tools' faces): every image gets a tag and a copy of its source's
// attributes, unless it already carries an entity of the body, which then
// keeps its own (merged: the first keeps its tag and attributes).
void CarryFromBodies(tag_t body, const std::vector<tag_t>& sources, const Handle(BRepTools_History)& history,
                     Track* track = nullptr);

// An entity made from another (a face swept from an edge, the side face of a
// thickened sheet) takes a copy of the source's attributes whose definitions
// allow the new entity's class.
void CarryGenerated(tag_t source, tag_t product);

}  // namespace Kernel
}  // namespace Vemo
