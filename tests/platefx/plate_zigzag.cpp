/*
 * Computes the skin of a zig-zag plate as lines and arcs in the xz plane, then sweeps and thickens
 * it into a kernel body. ZigzagChain carries a position and a heading from piece to piece, and
 * ZigzagPlate makes one curve and one parameter range of each piece, paired by index.
 */
#include "plate_zigzag.h"

#include <algorithm>
#include <cmath>

#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"

namespace PlateFx {

std::vector<ZigzagPiece> ZigzagChain(int bends, double flange, double r, double angle) {
    std::vector<ZigzagPiece> out;
    double x = 0, z = 0, phi = 0;
    for (int i = 0; i <= bends; ++i) {
        const double x1 = x + flange * std::cos(phi), z1 = z + flange * std::sin(phi);
        out.push_back({false, x, z, x1, z1, 0, 0, 0});
        x = x1;
        z = z1;
        // The chain ends on a flange, so bends = 2 gives three lines and two arcs.
        if (i == bends) break;
        const bool left = i % 2 == 0;
        // The centre lies on the side the bend turns to.
        const double nx = -std::sin(phi), nz = std::cos(phi), side = left ? 1 : -1;
        const double cx = x + side * r * nx, cz = z + side * r * nz;
        const double from = std::atan2(z - cz, x - cx), turn = left ? angle : -angle;
        // A right turn runs the angle downwards, so the ends are sorted to keep a0 below a1; the
        // walk goes on from the unsorted end.
        out.push_back({true, cx, cz, 0, 0, r, std::min(from, from + turn), std::max(from, from + turn)});
        const double to = from + turn;
        x = cx + r * std::cos(to);
        z = cz + r * std::sin(to);
        phi += turn;
    }
    return out;
}

tag_t ZigzagPlate(int bends, double flange, double r, double angle, double depth, double thickness) {
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> ranges;
    for (const ZigzagPiece& p : ZigzagChain(bends, flange, r, angle)) {
        tag_t c = NULL_TAG;
        if (p.arc) {
            // With the axis along -y the circle's angle grows from x towards z, as the piece's
            // angles do.
            const QG_AXIS2_sf_t basis = {{p.x0, 0, p.z0}, {0, -1, 0}, {1, 0, 0}};
            QG_CIRCLE_create(&basis, p.r, &c);
            ranges.push_back({{p.a0, p.a1}});
        } else {
            const double len = std::hypot(p.x1 - p.x0, p.z1 - p.z0);
            const double at[3] = {p.x0, 0, p.z0}, dir[3] = {(p.x1 - p.x0) / len, 0, (p.z1 - p.z0) / len};
            QG_LINE_create(at, dir, &c);
            ranges.push_back({{0, len}});
        }
        curves.push_back(c);
    }
    const double path[3] = {0, depth, 0};
    tag_t sheet = NULL_TAG;
    QG_BODY_create_prism(static_cast<int>(curves.size()), curves.data(), ranges.data(), path, &sheet);
    QG_ENTITY_delete(static_cast<int>(curves.size()), curves.data());
    QG_BODY_thicken_o_t thicken{1, 0, 0};
    QG_BODY_thicken(sheet, 0, thickness, &thicken, nullptr, nullptr);
    return sheet;
}

}  // namespace PlateFx
