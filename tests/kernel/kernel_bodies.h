// Small bodies built through the kernel interface for the kernel tests, with
// the values worked out by hand that the tests compare against.
#pragma once
#include <cmath>
#include <functional>
#include <vector>

#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_store.h"
#include "vemo/sm.h"

namespace kt {

// Block 2 x 3 x 4 centred on the z axis, from z = 0 to z = 4.
tag_t MakeBox();
// Plate 4 x 2 x 1 (x, y, z from 0) with a round hole of radius 0.5 through
// its centre along z.
tag_t MakeBoxWithHole();
// Cylinder of radius 1 and height 2 on the z axis from z = 0.
tag_t MakeCylinder(double x = 0);
// The same cylinder on the z axis, for tables of makers without arguments.
tag_t MakeCyl();
// Sheet bent from a 2-long flat in the xy... profile in the xz plane: a line
// from (-2, 0, 0) to (0, 0, 0), a quarter circle of radius 1 about (0, 0, 1)
// to (1, 0, 1) and a line up to (1, 0, 3); swept 2 along y.
tag_t MakeBentSheet();

QG_AXIS2_sf_t Frame(double x, double y, double z);
// The tags of a host array (freed).
std::vector<tag_t> Take(int n, tag_t* array);
std::vector<tag_t> Faces(tag_t body);
std::vector<tag_t> Edges(tag_t body);
std::vector<tag_t> Vertices(tag_t body);
int ClassOf(tag_t entity);
bool Alive(tag_t entity);
// The face of the body whose outward normal at its middle is `dir`.
tag_t FaceFacing(tag_t body, double x, double y, double z);
void Normal(tag_t face, double n[3]);  // outward normal at the middle of the face
// The code of the host error the call raises (0 when it raises none).
int CodeOf(const std::function<void()>& call);

}  // namespace kt
