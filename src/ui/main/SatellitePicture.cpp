/*
 * Paints a fixed scene into an image: a gradient sky with seeded stars, a sun glare, the Earth's
 * limb with clouds and haze, then a cube satellite seen through a perspective camera. Everything
 * is laid out in kSize coordinates and scaled to the requested size. The drawing order does the
 * hiding: background first, then the antennas behind the cube, then its faces turned towards the
 * viewer, then the antennas in front. Each face is lit by the dot product of its turned normal
 * with one fixed light direction.
 */
#include "ui/main/SatellitePicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace velkor::ui {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(double k, Vec3 a) {
    return {k * a.x, k * a.y, k * a.z};
}
double Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Scales a to length 1 by the inverse of its norm.
Vec3 Normalised(Vec3 a) {
    return (1.0 / std::sqrt(Dot(a, a))) * a;
}

// Camera frame: x to the right, y down, z away from the viewer. The body turns by yaw about
// its vertical axis, then tilts its top towards the viewer, then rolls a little.
class Camera {
public:
    // With the body origin kDistance in front of the eye, one unit at that depth projects to
    // pixelsPerEdge pixels; with 74, a point 0.5 to the right of the centre lands 0.5 / 5.5 * 407
    // = 37 pixels off it.
    Camera(QPointF centre, double pixelsPerEdge)
        : centre_(centre)
        , focal_(pixelsPerEdge * kDistance) {}

    // Yaw about y, then pitch about x, then roll about z; the rotations do not commute, so
    // changing their order changes the view.
    Vec3 Turn(Vec3 p) const {
        const double yaw = 36 * kPi / 180, pitch = 24 * kPi / 180, roll = -9 * kPi / 180;
        Vec3 a{p.x * std::cos(yaw) + p.z * std::sin(yaw), p.y, -p.x * std::sin(yaw) + p.z * std::cos(yaw)};
        Vec3 b{a.x, a.y * std::cos(pitch) - a.z * std::sin(pitch),
               a.y * std::sin(pitch) + a.z * std::cos(pitch)};
        return {b.x * std::cos(roll) - b.y * std::sin(roll), b.x * std::sin(roll) + b.y * std::cos(roll),
                b.z};
    }
    // Perspective divide by the distance from the eye, so points nearer the viewer (negative
    // turned z) spread further from the centre.
    QPointF Project(Vec3 body) const {
        const Vec3 p = Turn(body);
        const double z = p.z + kDistance;
        return centre_ + QPointF(p.x / z, p.y / z) * focal_;
    }
    // Positive means farther away than the cube's centre.
    double Depth(Vec3 body) const { return Turn(body).z; }

private:
    static constexpr double kDistance = 5.5;
    QPointF centre_;
    double focal_;
};

// A face of the cube: centre plus two half-edge vectors; (s, t) in [-1, 1] spans it.
struct Face {
    // u and v are half-edge vectors; normal is the outward unit normal; top marks the face that
    // carries the antenna patch and lens.
    Vec3 centre, u, v, normal;
    bool top = false;
    Vec3 At(double s, double t) const { return centre + s * u + t * v; }
};

// Centres sit at plus or minus 0.5 on each axis with half edges of 0.5, so the cube has edge 1.
// The face at negative y is the top, because y points down; the antennas also start at y = -0.5.
std::array<Face, 6> CubeFaces() {
    const Vec3 x{0.5, 0, 0}, y{0, 0.5, 0}, z{0, 0, 0.5};
    const Vec3 nx{-0.5, 0, 0}, ny{0, -0.5, 0}, nz{0, 0, -0.5};
    return {{{x, z, y, {1, 0, 0}},
             {nx, z, y, {-1, 0, 0}},
             {z, x, y, {0, 0, 1}},
             {nz, x, y, {0, 0, -1}},
             {ny, x, z, {0, -1, 0}, true},
             {y, x, z, {0, 1, 0}}}};
}

// Corners go round the rectangle in order, so the polygon never crosses itself.
QPolygonF Quad(const Camera& camera, const Face& face, double s0, double t0, double s1, double t1) {
    return QPolygonF({camera.Project(face.At(s0, t0)), camera.Project(face.At(s1, t0)),
                      camera.Project(face.At(s1, t1)), camera.Project(face.At(s0, t1))});
}

// An unlit face keeps 45% of its colour and a fully lit one gets 115%, clamped to 255; for example
// 178 at light 1 becomes 204.
QColor Shaded(const QColor& colour, double light) {
    const double k = 0.45 + 0.70 * light;
    auto channel = [k](int c) {
        return std::clamp(static_cast<int>(c * k), 0, 255);
    };
    return QColor(channel(colour.red()), channel(colour.green()), channel(colour.blue()));
}

// A fixed sequence of numbers in [0, 1), so that the picture is the same in every run.
class Scatter {
public:
    explicit Scatter(std::uint32_t seed)
        : state_(seed) {}
    // A linear congruential step that wraps modulo 2^32 in unsigned arithmetic; the top 24 bits of
    // the state, divided by 2^24, give a number in [0, 1).
    double Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) / double(1u << 24);
    }

private:
    std::uint32_t state_;
};

void DrawSky(QPainter& painter, QSize size) {
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(3, 4, 14));
    sky.setColorAt(1, QColor(10, 18, 44));
    painter.fillRect(QRect(QPoint(0, 0), size), sky);

    // Each star draws four numbers in a fixed order, so changing the count or the order moves
    // every star after it. The product of two draws skews brightness towards dim, and every
    // seventh star is tinted warm.
    Scatter scatter(24);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 110; ++i) {
        const QPointF at(scatter.Next() * size.width(), scatter.Next() * size.height());
        const double brightness = 0.25 + 0.75 * scatter.Next() * scatter.Next();
        const double radius = 0.35 + 0.9 * brightness * scatter.Next();
        QColor colour = i % 7 == 0 ? QColor(255, 226, 190) : QColor(215, 228, 255);
        colour.setAlphaF(brightness);
        painter.setBrush(colour);
        painter.drawEllipse(at, radius, radius);
    }
}

void DrawSun(QPainter& painter, QPointF at) {
    QRadialGradient glare(at, 70);
    glare.setColorAt(0.00, QColor(255, 255, 250, 255));
    glare.setColorAt(0.08, QColor(255, 250, 225, 235));
    glare.setColorAt(0.25, QColor(255, 225, 160, 90));
    glare.setColorAt(1.00, QColor(255, 210, 140, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glare);
    painter.drawEllipse(at, 70, 70);
}

// Thin streaks of cloud along the limb, running with it.
void DrawClouds(QPainter& painter, QPointF centre, double radius) {
    // Angles run from -0.12 to 0.50 radians off straight up, so the streaks lie on the upper right
    // of the limb. The product of two draws keeps most of them near the limb. They are drawn with
    // the NoPen that DrawEarth set.
    Scatter scatter(7);
    for (int i = 0; i < 34; ++i) {
        const double angle = -0.12 + 0.62 * scatter.Next();
        const double depth = 4 + 60 * scatter.Next() * scatter.Next();
        const double length = 14 + 46 * scatter.Next();
        const double thickness = 1.5 + 3.5 * scatter.Next();
        const double a = -kPi / 2 + angle;
        painter.save();
        painter.translate(centre + QPointF(std::cos(a), std::sin(a)) * (radius - depth));
        // Rotating by the same angle lays each ellipse's long axis along the tangent of the limb
        // at that point.
        painter.rotate(angle * 180 / kPi);
        painter.setBrush(QColor(236, 244, 255, 40 + static_cast<int>(60 * scatter.Next())));
        painter.drawEllipse(QPointF(0, 0), length / 2, thickness / 2);
        painter.restore();
    }
}

void DrawEarth(QPainter& painter, QPointF centre, double radius) {
    // The atmosphere's glow above the limb, fading out into space.
    const double glowWidth = 16;
    QRadialGradient glow(centre, radius + glowWidth);
    // This stop falls on the limb itself, about 0.973 for radius 590; the part inside is covered
    // by the ocean next.
    glow.setColorAt(radius / (radius + glowWidth), QColor(130, 195, 255, 150));
    glow.setColorAt(1, QColor(60, 110, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius + glowWidth, radius + glowWidth);

    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    // The gradient's centre is moved up and right, towards the sun, so the lit side of the disc is
    // the brightest.
    QRadialGradient ocean(centre + QPointF(radius * 0.42, -radius * 0.78), radius * 1.1);
    ocean.setColorAt(0.00, QColor(96, 164, 226));
    ocean.setColorAt(0.30, QColor(30, 92, 170));
    ocean.setColorAt(0.75, QColor(8, 34, 82));
    ocean.setColorAt(1.00, QColor(3, 12, 34));
    painter.fillPath(disc, ocean);

    painter.save();
    // Clipped to the disc, clouds and haze stay inside the limb; restore lifts the clip before the
    // outline.
    painter.setClipPath(disc);
    DrawClouds(painter, centre, radius);
    // Seen edge-on, the air over the limb brightens it.
    QRadialGradient haze(centre, radius);
    // The haze is fully transparent 14 pixels inside the limb and densest at it; radius must
    // exceed 14 for the stop to stay in [0, 1].
    haze.setColorAt(1 - 14 / radius, QColor(150, 205, 255, 0));
    haze.setColorAt(1, QColor(170, 215, 255, 150));
    painter.fillPath(disc, haze);
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(200, 232, 255, 220), 1.2));
    painter.drawEllipse(centre, radius, radius);
}

void DrawSolarCell(QPainter& painter, const Camera& camera, const Face& face, double s0, double s1,
                   double light) {
    // The cell spans t from -0.8 to 0.8 on the face, and cut trims its corners at (s0, t0) and
    // (s1, t1).
    const double t0 = -0.80, t1 = 0.80, cut = 0.10;
    // Triple-junction cells have two cut corners.
    QPolygonF cell({camera.Project(face.At(s0 + cut, t0)), camera.Project(face.At(s1, t0)),
                    camera.Project(face.At(s1, t1 - cut)), camera.Project(face.At(s1 - cut, t1)),
                    camera.Project(face.At(s0, t1)), camera.Project(face.At(s0, t0 + cut))});
    const QPointF from = camera.Project(face.At(s0, t0));
    const QPointF to = camera.Project(face.At(s1, t1));
    QLinearGradient sheen(from, to);
    sheen.setColorAt(0.0, Shaded(QColor(44, 58, 128), light));
    sheen.setColorAt(0.55, Shaded(QColor(26, 36, 96), light));
    sheen.setColorAt(1.0, Shaded(QColor(58, 74, 150), light));
    painter.setPen(QPen(Shaded(QColor(20, 24, 50), light), 0.6));
    painter.setBrush(sheen);
    painter.drawPolygon(cell);

    // Grid fingers and the bus bar, faint against the cell.
    painter.setPen(QPen(QColor(150, 170, 220, 70), 0.5));
    // From t0 + 0.16 in steps of 0.16 while t stays below t1 - 0.05; with t0 = -0.8 that gives
    // nine fingers, from -0.64 to 0.64.
    for (double t = t0 + 0.16; t < t1 - 0.05; t += 0.16)
        painter.drawLine(camera.Project(face.At(s0 + 0.03, t)), camera.Project(face.At(s1 - 0.03, t)));
    painter.setPen(QPen(QColor(200, 205, 215, 150), 0.9));
    const double bus = s0 + 0.12;
    painter.drawLine(camera.Project(face.At(bus, t0 + 0.05)), camera.Project(face.At(bus, t1 - 0.05)));
}

void DrawTopFace(QPainter& painter, const Camera& camera, const Face& face, double light) {
    // Gold-foil patch antenna in the middle, the camera's lens beside it.
    painter.setPen(QPen(Shaded(QColor(120, 90, 30), light), 0.6));
    QLinearGradient gold(camera.Project(face.At(-0.5, -0.5)), camera.Project(face.At(0.5, 0.5)));
    gold.setColorAt(0.0, Shaded(QColor(238, 198, 96), light));
    gold.setColorAt(0.5, Shaded(QColor(196, 148, 50), light));
    gold.setColorAt(1.0, Shaded(QColor(246, 214, 120), light));
    painter.setBrush(gold);
    // The gold patch spans s from -0.62 to 0.22, leaving room for the lens at s = 0.55.
    painter.drawPolygon(Quad(camera, face, -0.62, -0.55, 0.22, 0.55));

    QPolygonF lens;
    for (int i = 0; i < 32; ++i) {
        const double a = 2 * kPi * i / 32;
        // A circle of radius 0.2 in face coordinates, so projection turns it into the
        // foreshortened ellipse of the lens.
        lens << camera.Project(face.At(0.55 + 0.2 * std::cos(a), 0.2 * std::sin(a)));
    }
    painter.setPen(QPen(QColor(30, 30, 34), 1.2));
    painter.setBrush(QColor(14, 16, 24));
    painter.drawPolygon(lens);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 160, 255, 150));
    painter.drawEllipse(camera.Project(face.At(0.5, -0.06)), 1.6, 1.1);
}

void DrawFace(QPainter& painter, const Camera& camera, const Face& face, Vec3 towardsLight) {
    // The normal is turned into camera coordinates to match towardsLight; faces turned away from
    // the light get 0, not a negative value.
    const double light = std::max(0.0, Dot(camera.Turn(face.normal), towardsLight));
    const QColor aluminium = Shaded(QColor(178, 182, 190), light);
    painter.setPen(
        QPen(Shaded(QColor(215, 220, 228), light), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(aluminium);
    painter.drawPolygon(Quad(camera, face, -1, -1, 1, 1));
    if (face.top) {
        DrawTopFace(painter, camera, face, light);
    } else {
        // Two cells, one on each side of s = 0, with a gap of 0.08 between them.
        DrawSolarCell(painter, camera, face, -0.80, -0.04, light);
        DrawSolarCell(painter, camera, face, 0.04, 0.80, light);
    }
}

struct Antenna {
    Vec3 root, tip;
};

// Four tape-spring whips from the middle of the top face's edges, turned like a turnstile.
std::array<Antenna, 4> Antennas() {
    // Each whip starts at the middle of a top edge and runs 1.25 along that edge's direction, a
    // quarter turn from the next one.
    const double y = -0.5, reach = 1.25;
    return {{{{0.5, y, 0}, {0.5, y, reach}},
             {{0, y, 0.5}, {-reach, y, 0.5}},
             {{-0.5, y, 0}, {-0.5, y, -reach}},
             {{0, y, -0.5}, {reach, y, -0.5}}}};
}

void DrawAntenna(QPainter& painter, const Camera& camera, const Antenna& antenna) {
    const QPointF root = camera.Project(antenna.root), tip = camera.Project(antenna.tip);
    QLinearGradient metal(root, tip);
    metal.setColorAt(0, QColor(230, 232, 236));
    metal.setColorAt(1, QColor(150, 156, 166));
    painter.setPen(QPen(QBrush(metal), 1.3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(root, tip);
}

void DrawSatellite(QPainter& painter, const Camera& camera, Vec3 towardsLight) {
    std::vector<Antenna> behind, inFront;
    for (const Antenna& antenna : Antennas())
        (camera.Depth(0.5 * (antenna.root + antenna.tip)) > 0 ? behind : inFront).push_back(antenna);
    for (const Antenna& antenna : behind)
        DrawAntenna(painter, camera, antenna);
    for (const Face& face : CubeFaces()) {
        // Only the faces that look towards the viewer; the cube is convex, so they never overlap.
        if (camera.Turn(face.normal).z < 0)
            DrawFace(painter, camera, face, towardsLight);
    }
    for (const Antenna& antenna : inFront)
        DrawAntenna(painter, camera, antenna);
}

} // namespace

QImage SatellitePicture::Draw(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn for kSize and scaled to any other size.
    painter.scale(double(size.width()) / kSize.width(), double(size.height()) / kSize.height());
    const QPointF sun(272, 26);
    DrawSky(painter, kSize);
    DrawSun(painter, sun);
    // The Earth's centre lies below and left of the image, so only an arc of its limb shows.
    DrawEarth(painter, QPointF(-30, 760), 590);

    const Camera camera(QPointF(166, 96), 74);
    // Light from the sun's side, in camera coordinates.
    const Vec3 towardsLight = Normalised({0.62, -0.70, -0.36});
    DrawSatellite(painter, camera, towardsLight);
    painter.end();
    // The sky fills the whole image first, so dropping the alpha channel loses nothing.
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace velkor::ui
