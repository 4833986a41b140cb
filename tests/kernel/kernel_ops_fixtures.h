// Helpers of the modelling-operation tests: integer marks on entities (one
// attribute definition per owner set), measures, and small bodies.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "kernel_bodies.h"
#include "vemo/kernel_ops.h"

namespace kt {

// A definition with one integer field that faces, edges and vertices may own
// (found again by name when it exists).
tag_t MarkDef(const char* name = "TEST_MARK");
// A definition that only edges may own.
tag_t EdgeOnlyDef();
void Mark(tag_t entity, int value, tag_t def = MarkDef());
// The integer of the entity's first attribute of the definition, or -1.
int MarkOf(tag_t entity, tag_t def = MarkDef());
// How many attributes of the definition the entity carries.
int MarkCount(tag_t entity, tag_t def = MarkDef());
// The marks of the given entities, in order.
std::vector<int> MarksOf(const std::vector<tag_t>& entities, tag_t def = MarkDef());

double Volume(tag_t body);
double Area(tag_t topol);   // face or sheet body
double Length(tag_t topol); // edge or wire body
int BodyType(tag_t body);
// Bounding box of a topology: low x, y, z, high x, y, z.
std::vector<double> Box(tag_t topol);

// A solid block lo..hi (axis-aligned).
tag_t Block(double x0, double y0, double z0, double x1, double y1, double z1);
// A cylinder along z of the radius through (x, y), from z0 to z1.
tag_t Rod(double x, double y, double radius, double z0, double z1);
// A planar sheet through the points (normal by the right hand).
tag_t Polygon(const std::vector<std::vector<double>>& points);
// A wire body through the points (a polyline; closed when the last point
// equals the first).
tag_t Polyline(const std::vector<std::vector<double>>& points);
// A free point, and an infinite line through a point along a direction.
tag_t PointAt(double x, double y, double z);
tag_t LineThrough(double x, double y, double z, double dx, double dy, double dz);
// What is wrong with the curves a body's edges keep on its planar faces:
// empty when every edge of every such face has one stored (not worked out
// anew on each question) that runs where the edge runs; else the first
// fault.
std::string PlaneCurveFaults(tag_t body);
// The tracking records of a kind, as (originals, products) pairs.
struct Rec {
    std::vector<tag_t> originals, products;
};
std::vector<Rec> Records(const QG_TRACK_r_t& tracking, int kind);

}  // namespace kt
