/*
 * Checks the geometry that cuts pictures out: a ragged outline around a subject, a rough
 * rectangle, and the steps they build on, such as hull, simplification and wobble. Outlines are
 * lists of points in order, closed from the last back to the first, with y growing downwards.
 * Finished cuts are fractions of the picture's width and height, while the single steps work in
 * plain lengths. All randomness comes from a seeded generator, so a seed fixes the whole outline;
 * golden polygons and draw counts both depend on the order in which numbers are drawn.
 */
#include "Import/ScissorPath.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

using namespace ScissorPath;

namespace {

// Golden polygons, checked point for point against an independent implementation of the same steps.
const Polygon roughSeed0 = {
    {0.010329077290044812, 0.0065815429750371501}, {0.13211719615540027, 0.0066523009901317768},
    {0.25833634320001003, 0.0030437673611805895},  {0.3812984239608056, 0.012052033648071152},
    {0.49915273907288232, 0.013264924063516864},   {0.614152157144355, 0.012604179574069443},
    {0.74037349962559273, 0.0067278171880921118},  {0.85553528379154309, 0.0099537220233888481},
    {0.9817603976537439, 0.0083396272144786732},   {0.9863309175730397, 0.2185704656517958},
    {0.98971130603517143, 0.38680422616860566},    {0.98831573675021067, 0.60752790067053231},
    {0.99161981407255517, 0.78608524557123105},    {0.99119922212480083, 0.99017490694888688},
    {0.89079904010420785, 0.98975294670651914},    {0.79117152702105265, 0.99618646592819882},
    {0.68768725515231521, 0.98567427942415686},    {0.57003654727078013, 0.99294608671599149},
    {0.47504360955368158, 0.98979936591839446},    {0.3760722562253867, 0.98391254280450213},
    {0.26034324170713713, 0.99402257198570221},    {0.17101230987801039, 0.98498027086780127},
    {0.059447676838671866, 0.98866629720944654},   {0.014968729234147235, 0.92020812561816367},
    {0.018460770508818208, 0.80030004803138299},   {0.017634236005117637, 0.68719866210404901},
    {0.010923948050475408, 0.58062684313254065},   {0.0096068564116408902, 0.45641033880748266},
    {0.009917793679724337, 0.35332570578211686},   {0.0087770349441513348, 0.23412408838073531},
    {0.014784022126749011, 0.11857232248987967},
};

// Two corners are cut here, each replaced by two points: the bottom right one by (0.985, 0.912)
// and (0.942, 0.975), the bottom left one by (0.053, 0.987) and (0.012, 0.938). The values have 17
// significant digits, enough to read back the same double.
const Polygon roughSeed1 = {
    {0.014938132439852947, 0.027362060578909518}, {0.12869735279600542, 0.028462452387526163},
    {0.23813114732682994, 0.018848367579522726},  {0.33253394772654121, 0.023529930019559487},
    {0.44152413492230852, 0.019412771134694494},  {0.54852018651817791, 0.021226801344895317},
    {0.66830561118398135, 0.013433324797919397},  {0.78154784648901854, 0.019567407473696567},
    {0.88269294335967852, 0.015655394172697901},  {0.98948273148318211, 0.015773823418179879},
    {0.98851595599545872, 0.15923779545941399},   {0.98578820303727188, 0.3155194118723243},
    {0.98574550362343893, 0.47144723652512771},   {0.98465626925610483, 0.62185315629645632},
    {0.98446888124300946, 0.75627399528663874},   {0.98511657493757332, 0.91195310898581061},
    {0.94222636726856024, 0.97526810432579769},   {0.81877160592705467, 0.98152117560145979},
    {0.68008303292377514, 0.97320401020045766},   {0.56513062429381666, 0.98528739890731631},
    {0.43753027448923687, 0.97607829005181979},   {0.30916575400217722, 0.98930423056402206},
    {0.17777146377111833, 0.990147653190669},     {0.052868859738741662, 0.98716759550407107},
    {0.011839852779688301, 0.93826717954892047},  {0.0085775122301906329, 0.75528526248011174},
    {0.013410778443528898, 0.5665516955204869},   {0.01174011921142242, 0.38528431061051288},
    {0.0099708209611446691, 0.22299348350096032},
};

// The points stand closer together than with the other two seeds: about 0.09 of the width along
// the top, against about 0.12 for seed 0. The spacing thus depends on the seed too.
const Polygon roughSeed3 = {
    {0.0142709715326959, 0.019485443016025734},  {0.10653866203475996, 0.022699735220576719},
    {0.18978523370303438, 0.012576727987994075}, {0.27706446285198877, 0.018335607338069309},
    {0.37545430634966775, 0.022154476041000758}, {0.46242901139629644, 0.011328537042550968},
    {0.55094385647099364, 0.019978263971384434}, {0.63425327086781091, 0.008852712110486485},
    {0.72951268470264086, 0.018143931949551155}, {0.81942522110873706, 0.01535514035166456},
    {0.90136565908891741, 0.016977978538780854}, {0.99493128786068041, 0.010761660393192667},
    {0.99404444440452855, 0.14435122436675152},  {0.99363315390286611, 0.29465843135193026},
    {0.99449958840728492, 0.42801403846417524},  {0.98834770799497773, 0.57105715844541527},
    {0.99060585806688906, 0.71896577996987998},  {0.98428475978821195, 0.85255863596743398},
    {0.98666873936932786, 0.99102679111121472},  {0.91543318539988039, 0.99510740429178801},
    {0.84317166904473306, 0.98721058664538131},  {0.77415118225868618, 0.98876405403235978},
    {0.70477826111283082, 0.98972862074686918},  {0.63711684065526153, 0.98592885230036686},
    {0.56129624645222231, 0.98934565083785497},  {0.49348549832695604, 0.9911521996517888},
    {0.41664472199891978, 0.98756705290549307},  {0.35016478796802325, 0.98756564040550965},
    {0.27939457694886843, 0.98021256749169017},  {0.20632165204133593, 0.98551388777931681},
    {0.14034745609223925, 0.99013906140827634},  {0.067430015414949293, 0.98360358865168751},
    {0.016820342541106575, 0.90850267438463572}, {0.012606857838596431, 0.76433668738660043},
    {0.013425752456342725, 0.6117771473326914},  {0.018075078904758082, 0.46640567981405001},
    {0.013522541493992997, 0.30868437387727432}, {0.012189100692756544, 0.17189007365247297},
};

// The cut keeps a margin around the subject. The first point is 0.2618 × 300 = 78.5 across and
// 0.55 × 200 = 110 down, which is about 11.5 to the left of the subject's point (90, 110).
const Polygon aroundSeed42 = {
    {0.26180179214246163, 0.55000000000000004}, {0.27133356341554044, 0.44965916129089267},
    {0.2932087217847506, 0.34256606713688925},  {0.31423422940456408, 0.25037907242450008},
    {0.40685423129629633, 0.26709820212826879}, {0.50025877698204779, 0.27775281009854474},
    {0.59999999999999998, 0.29270268821369239}, {0.63308061838366669, 0.32135134410684613},
    {0.66243536172691109, 0.44885783654821454}, {0.67949184549737252, 0.56574708324371048},
    {0.7048648745242051, 0.69999999999999996},  {0.66666666666666663, 0.75729731178630755},
    {0.57216364203990555, 0.78586405745984833}, {0.48721949512543378, 0.78789941264003105},
    {0.40000000000000002, 0.80729731178630759}, {0.35874039564239585, 0.72075652036569759},
    {0.31154748359370671, 0.6248580861526446},
};

// The zeros are coordinates pushed back onto the left and top edges. The tiny y of the first point
// is a rounding remainder that belongs to the expected result.
const Polygon edgeSeed7 = {
    {0, 6.4910748889947544e-18},
    {0, 0},
    {0.099562596640929812, 0},
    {0.1997092301003397, 0},
    {0.29426028194021731, 0},
    {0.40000000000000002, 0},
    {0.43060167092340729, 0.023498175582077629},
    {0.39662356480135164, 0.24321082879238831},
    {0.3752520430851522, 0.45030542575814908},
    {0.35100121627861486, 0.64590250638511093},
    {0.23870787873003166, 0.58836176870600321},
    {0.11487911229668231, 0.52677123463692066},
    {0.0027316624099259991, 0.47650182441792233},
    {0, 0.3837849262627438},
    {0, 0.27848579341464536},
    {0, 0.1973134593595989},
    {0, 0.089408783203338615},
};

// The four corners of the 40 × 30 box stay in place, and 7, 5, 12 and 7 points are added along its
// edges. Each edge has its own spacing: the top is split into 8 parts of 5, the bottom into 13 of
// about 3.1. Points may stray to either side, so some coordinates are negative.
const Polygon wobbledSquare = {
    {0, 0},
    {4.7861673325419698, -1.2019817660201926},
    {9.7503680973619371, -0.35817321714413541},
    {15.388450819087883, 0.033304466185476223},
    {19.941161071252218, 0.31032166400273353},
    {24.960380073105249, -1.0898930060220064},
    {30.299400478138953, -0.141878314296497},
    {35.363743030146821, 1.3169255967480469},
    {40, 0},
    {41.028055250986448, 4.9688407552699934},
    {41.155406359991964, 9.9641855429616957},
    {40.959758164082785, 15.389972036858811},
    {41.031895536966076, 20.300521915105829},
    {38.690897469283669, 25.170098306534509},
    {40, 30},
    {36.943476396022973, 28.967204079939574},
    {33.958431412190762, 30.916594055370357},
    {30.534184057687206, 30.326553326695453},
    {27.460552790204812, 29.373820970181811},
    {24.678038539666417, 30.15633537983231},
    {21.724164214291186, 31.494957972059879},
    {18.447244766229932, 29.613281600009064},
    {15.401383332183908, 30.648879726169529},
    {12.233102588224064, 29.21395830453427},
    {9.3707591097233625, 28.562319259714169},
    {6.3292703676617705, 30.258921796020061},
    {3.090871637127961, 31.314619425943274},
    {0, 30},
    {1.2389202542223536, 26.088288953278575},
    {-0.29336763397310439, 22.546868375794354},
    {1.1268468830555243, 18.641613770162174},
    {1.1087704136397383, 15.133606300050172},
    {-0.4834452107044076, 11.360650775361375},
    {0.90152069677930369, 7.7996416810526448},
    {-0.81265547144098538, 3.7298622088127757},
};

// Both ends of the range are allowed, since clamped points lie right on the edge. A coordinate
// that is not a number fails as well, because every comparison with it is false.
void expectInUnitSquare(const Polygon &polygon)
{
    for (const Point &p : polygon) {
        EXPECT_GE(p.x, 0.0);
        EXPECT_LE(p.x, 1.0);
        EXPECT_GE(p.y, 0.0);
        EXPECT_LE(p.y, 1.0);
    }
}

// Starts at the corner with the smallest coordinates and goes along x first. The hull and
// simplification tests compare with this directly, so the order of the corners matters.
Polygon box(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Number of draws a generator made from seed has taken.
std::uint64_t drawsTaken(const SeededRandom &rng, std::uint64_t seed)
{
    std::uint64_t inverse = SeededRandom::G; // G is odd: Newton's iteration for its inverse mod 2^64
    // G times itself is 1 modulo 8, so the start value is right in 3 bits. Each round doubles
    // that: 6, 12, 24, 48, 96. Five rounds cover 64 bits, and the sixth leaves the value as it is.
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - SeededRandom::G * inverse;
    // A fresh generator stands at seed + G and each draw adds G once more. After two draws the
    // difference is 2G, and multiplying by the inverse gives 2. Unsigned wrap-around does no harm,
    // as everything is modulo 2^64.
    return (rng.state - seed - SeededRandom::G) * inverse;
}

// The last point lies inside the hull of the other five, so the input is more than a ready-made
// outline.
const Polygon subject = {{100, 60}, {180, 70}, {200, 140}, {120, 150}, {90, 110}, {150, 100}};

} // namespace

TEST(ScissorPath, AroundSubjectGolden)
{
    EXPECT_EQ(aroundSubject(subject, 300, 200, 42), aroundSeed42);
    EXPECT_EQ(aroundSubject(subject, 300, 200, 43), aroundSubject(subject, 300, 200, 43));
    // Without this check, code that ignored the seed and always returned the seed 42 outline would
    // pass.
    EXPECT_NE(aroundSubject(subject, 300, 200, 43), aroundSeed42);
}

TEST(ScissorPath, AroundSubjectClampsOntoTheEdge)
{
    // The subject touches the top left corner of the picture, so a margin around it must reach
    // past both edges there.
    const Polygon corner = {{0, 0}, {120, 10}, {100, 120}, {10, 90}};
    const auto polygon = aroundSubject(corner, 300, 200, 7);
    ASSERT_TRUE(polygon);
    EXPECT_EQ(*polygon, edgeSeed7);
    // Counts points on the left or top edge. The golden outline has 10 of them among its 17, so
    // the bound of 8 holds with some room.
    int onEdge = 0;
    for (const Point &p : *polygon)
        onEdge += p.x == 0 || p.y == 0;
    EXPECT_GE(onEdge, 8);
}

TEST(ScissorPath, AroundSubjectRefusals)
{
    // A comparison with a value that is not a number is false, so a size check written as "too
    // small" alone would let this width through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        Polygon points;
        double width, height;
        bool accepted;
    };
    // The boxes probe the limits from both sides. A subject 290 wide and 190 high leaves no room
    // for a cut in a 300 × 200 picture, but filling a single direction is fine. For the smallest
    // size, 40 × 30 = 1200 is exactly 2 % of 60000 and passes, while 40 × 29.9 = 1196 does not.
    const Case cases[] = {
        {"two points", {{10, 10}, {200, 150}}, 300, 200, false},
        {"width 4", subject, 4, 200, false},
        {"height 4", subject, 300, 4, false},
        {"width not a number", subject, nan, 200, false},
        {"collinear", {{10, 10}, {20, 20}, {30, 30}, {40, 40}}, 300, 200, false},
        {"fills both ways", box(5, 5, 295, 195), 300, 200, false},
        {"fills the width only", box(5, 50, 295, 150), 300, 200, true},
        {"fills the height only", box(100, 5, 200, 195), 300, 200, true},
        {"just under 2 %", box(100, 100, 140, 129.9), 300, 200, false},
        {"exactly 2 %", box(100, 100, 140, 130), 300, 200, true},
    };
    for (const Case &c : cases) {
        const auto polygon = aroundSubject(c.points, c.width, c.height, 1);
        EXPECT_EQ(polygon.has_value(), c.accepted) << c.name;
        // Accepted outlines are checked only for their form, as their exact points are covered by
        // the golden tests.
        if (polygon) {
            EXPECT_GE(polygon->size(), 3u) << c.name;
            expectInUnitSquare(*polygon);
        }
    }
}

TEST(ScissorPath, RoughRectangleGolden)
{
    // Seed 0 clips corner 3 twice (one cut), seed 1 corners 2 and 3, seed 3 corner 3 only.
    EXPECT_EQ(roughRectangle(300, 200, 0), roughSeed0);
    // Corners count from 0 at the top left, going right and then down, so corner 2 is the bottom
    // right and corner 3 the bottom left.
    EXPECT_EQ(roughRectangle(300, 200, 1), roughSeed1);
    EXPECT_EQ(roughRectangle(300, 200, 3), roughSeed3);
}

TEST(ScissorPath, RoughRectangleClippedCorners)
{
    // In a 1 × 1 picture every edge is at most 1 long, so nothing is wobbled in.
    struct Case {
        std::uint64_t seed;
        // Four corners plus one for each corner that is cut, since a cut replaces one point by
        // two. Seed 1 cuts two corners and gives 6. Seed 0 hits the same corner twice, which is
        // still one cut, so it gives 5.
        std::size_t points;
    };
    for (const Case c : {Case{0, 5}, Case{1, 6}, Case{3, 5}, Case{12, 5}, Case{17, 6}}) {
        const Polygon outline = roughRectangle(1, 1, c.seed);
        EXPECT_EQ(outline.size(), c.points) << c.seed;
        expectInUnitSquare(outline);
    }
    // Seed 12 clips the top left corner: a slanted cut from the left edge to the top edge.
    const Polygon cut = roughRectangle(1, 1, 12);
    // The outline starts at the lower end of the cut, near the left edge, and goes on to its upper
    // end, near the top edge. A corner left whole would be one point with both coordinates small.
    EXPECT_LT(cut[0].x, 0.03);
    EXPECT_GT(cut[0].y, 0.04);
    EXPECT_GT(cut[1].x, 0.04);
    EXPECT_LT(cut[1].y, 0.03);
}

TEST(ScissorPath, EveryCoordinateInTheUnitSquare)
{
    // This generator only makes the sizes and points. Its fixed seed gives the same 300 pictures
    // on every run, so a failure can be repeated.
    SeededRandom rng(2024);
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        const double w = rng.uniform(8, 1400);
        const double h = rng.uniform(8, 1400);
        const Polygon rough = roughRectangle(w, h, seed);
        EXPECT_GE(rough.size(), 4u);
        expectInUnitSquare(rough);
        EXPECT_EQ(rough, roughRectangle(w, h, seed));

        Polygon points;
        const double cx = rng.uniform(0, w), cy = rng.uniform(0, h);
        // Points stray up to 0.6 of the picture's size from a centre anywhere in it. With the
        // centre at the left edge, x can go down to -0.6 × w, so many subjects reach outside.
        // Braces evaluate from left to right, so x is always drawn before y.
        for (int i = 0; i < 40; ++i)
            points.push_back({cx + rng.uniform(-0.6, 0.6) * w, cy + rng.uniform(-0.6, 0.6) * h});
        // A refusal is a valid answer for such random points, so those rounds check nothing more
        // here.
        if (const auto around = aroundSubject(points, w, h, seed)) {
            expectInUnitSquare(*around);
            EXPECT_EQ(*around, aroundSubject(points, w, h, seed));
        }
    }
}

TEST(ScissorPath, ConvexHull)
{
    // Fewer than three points come back sorted by x, then by y. That is also where a larger hull
    // begins, whatever the order of the input.
    EXPECT_EQ(convexHull({}), Polygon{});
    EXPECT_EQ(convexHull({{3, 1}, {1, 2}}), (Polygon{{1, 2}, {3, 1}}));
    EXPECT_EQ(convexHull({{1, 2}, {1, 1}}), (Polygon{{1, 1}, {1, 2}}));
    EXPECT_EQ(convexHull({{10, 10}, {5, 5}, {0, 10}, {10, 0}, {0, 0}}), box(0, 0, 10, 10));
    // A point on a straight side is no corner of the hull and goes. When all points lie on one
    // line, only the two ends remain, so callers must expect a hull without area.
    EXPECT_EQ(convexHull({{0, 0}, {5, 0}, {10, 0}, {10, 10}}), (Polygon{{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(convexHull({{0, 0}, {1, 1}, {2, 2}}).size(), 2u);
}

TEST(ScissorPath, SimplifyClosed)
{
    // The points halfway along the sides lie 0.2, 0.3, 0.4 and 0.4 off them. A tolerance of 0.5
    // removes all four, while 0.35 removes the first two and keeps the others.
    const Polygon bumpy = {{0, 0}, {5, 0.2}, {10, 0}, {10.3, 5}, {10, 10}, {5, 9.6}, {0, 10}, {0.4, 5}};
    EXPECT_EQ(simplifyClosed(bumpy, 0.5), box(0, 0, 10, 10));
    EXPECT_EQ(simplifyClosed(bumpy, 0.35), (Polygon{{0, 0}, {10, 0}, {10, 10}, {5, 9.6}, {0, 10}, {0.4, 5}}));

    // Four points or fewer, and points all on the first, stay as they are.
    const Polygon four = {{0, 0}, {5, 0.01}, {10, 0}, {5, 5}};
    EXPECT_EQ(simplifyClosed(four, 100), four);
    // Six points, so that the rule for four or fewer does not apply and the case of no extent at
    // all is really reached.
    const Polygon same(6, Point{3, 3});
    EXPECT_EQ(simplifyClosed(same, 1), same);

    // Distance to the segment, not to its line: (-3, -3) lies on the line through (10, 10) and (0, 0)
    // but 4.2 beyond its end, so it stays.
    const Polygon spur = {{0, 0}, {6, 5}, {10, 10}, {-3, -3}, {-1, -1.5}};
    EXPECT_EQ(simplifyClosed(spur, 1), (Polygon{{0, 0}, {10, 10}, {-3, -3}}));
    // Nothing left but a segment: the input comes back.
    const Polygon thin = {{0, 0}, {6, 5.5}, {10, 10}, {4, 4.2}, {2, 2.1}};
    EXPECT_EQ(simplifyClosed(thin, 1), thin);
}

TEST(ScissorPath, Wobble)
{
    SeededRandom rng(5);
    EXPECT_EQ(wobble(box(0, 0, 40, 30), 40, 1.5, rng), wobbledSquare);
    // 1 + 2k draws per edge.
    EXPECT_EQ(drawsTaken(rng, 5), 4 + 2 * (wobbledSquare.size() - 4));

    SeededRandom none(9);
    // Two points make two edges, there and back, each exactly 1 long. That is not more than 1, so
    // no number is drawn for them.
    const Polygon tiny = {{0, 0}, {1, 0}};
    EXPECT_EQ(wobble(tiny, 100, 1, none), tiny);
    EXPECT_EQ(drawsTaken(none, 9), 0u);

    // Longer than 1 but shorter than a step: the step is drawn, nothing added.
    SeededRandom shortEdges(9);
    const Polygon small = {{0, 0}, {2, 0}};
    EXPECT_EQ(wobble(small, 100, 1, shortEdges), small);
    // One draw for each of the two edges. The step has to be drawn before it can turn out to be
    // longer than the edge.
    EXPECT_EQ(drawsTaken(shortEdges, 9), 2u);

    SeededRandom empty(1);
    EXPECT_TRUE(wobble({}, 100, 1, empty).empty());
}

TEST(ScissorPath, Measures)
{
    // Coordinates are divided by the width and height, then clamped: 250 / 200 = 1.25 becomes 1,
    // -5 becomes 0, and 150 / 300 stays 0.5.
    EXPECT_EQ(normalize({{-5, 250}, {150, 100}, {400, -1}}, 300, 200), (Polygon{{0, 1}, {0.5, 0.5}, {1, 0}}));
    EXPECT_TRUE(normalize({}, 300, 200).empty());

    EXPECT_EQ(bounds({}), (Rect{0, 0, 0, 0}));
    // The last two numbers are width and height, not the far corner: x runs from -1 to 7, which is
    // 8, and y from 4 to 9, which is 5.
    EXPECT_EQ(bounds({{3, 9}, {-1, 4}, {7, 5}}), (Rect{-1, 4, 8, 5}));

    EXPECT_EQ(area({{0, 0}, {10, 10}}), 0);
    EXPECT_EQ(area(box(0, 0, 10, 10)), 100);
    // The same square walked the other way round. The area must not turn negative with the
    // direction.
    EXPECT_EQ(area({{0, 10}, {10, 10}, {10, 0}, {0, 0}}), 100);
    EXPECT_EQ(area({{0, 0}, {4, 0}, {0, 3}}), 6);

    // With fewer than two points the picture's own outline is measured: 2 × (300 + 200) = 1000.
    EXPECT_EQ(perimeter({}, 300, 200), 1000);
    EXPECT_EQ(perimeter({{0.5, 0.5}}, 300, 200), 1000);
    EXPECT_EQ(perimeter({{0, 0}, {1, 1}}, 3, 4), 10); // one segment, counted both ways
    EXPECT_EQ(perimeter(box(0, 0, 1, 1), 300, 200), 1000);
    // Fractions are scaled to the picture before measuring: sides of 150 and 100 give 500.
    EXPECT_EQ(perimeter(box(0, 0, 0.5, 0.5), 300, 200), 500);
}

// Only an outline going round its box more times than a cut does becomes its hull: the cuts made here
// (around a subject, a rough rectangle) and shapes with a few deep notches stay point for point.
TEST(ScissorPath, AsCut)
{
    SeededRandom random(11);
    // Two random points in the unit square are about 0.52 apart on average, so 500 of them make a
    // path of about 260. Their box has an outline of about 4, so the path goes round it some 65
    // times.
    Polygon thrown;
    for (int i = 0; i < 500; ++i)
        thrown.push_back({random.unit(), random.unit()});
    Polygon frayed; // a round outline whose points stray a quarter of its radius in and out
    for (int i = 0; i < 500; ++i) {
        // The radius stays between 0.3 and 0.5, which keeps the shape inside the unit square.
        // Neighbouring radii differ by about 0.067 on average, so 500 steps add up to roughly 33,
        // some eight times round the box.
        const double angle = 2 * std::numbers::pi * i / 500, r = 0.4 * random.uniform(0.75, 1.25);
        frayed.push_back({0.5 + r * std::cos(angle), 0.5 + r * std::sin(angle)});
    }
    // Hides the subject used by the tests above. The optional is read unchecked, which needs an
    // accepted subject: 300 × 300 is 11.25 % of 1000 × 800 and fills neither direction.
    const Polygon subject = *aroundSubject(box(300, 200, 600, 500), 1000, 800, 3);
    // The outline is 7.6 long against 4 for its box, so it goes round 1.9 times. That must still
    // count as a cut, or the notches would be filled in.
    const Polygon comb = {{0, 0}, {0.2, 0}, {0.2, 0.9}, {0.4, 0.9}, {0.4, 0}, {0.6, 0},
                          {0.6, 0.9}, {0.8, 0.9}, {0.8, 0}, {1, 0},   {1, 1},     {0, 1}};
    const double inf = std::numeric_limits<double>::infinity();
    // The length of the outline and the size of its box are both infinite here, so no useful ratio
    // exists and the outline is expected back as given.
    const Polygon unbounded = {{0, 0}, {inf, 0}, {0, 1}, {inf, 1}, {0, 0.5}};
    struct Case {
        const char *what;
        Polygon outline;
        Polygon expected;
    };
    // Rows that repeat the outline as the expected value are those that must stay as they are. The
    // rough rectangle is built twice, which works because equal seeds give equal outlines. The
    // crossed square is about 4.83 long against 4, so crossing itself is no reason for a hull.
    const Case cases[] = {
        {"points thrown anywhere", thrown, convexHull(thrown)},
        {"a frayed round", frayed, convexHull(frayed)},
        {"a cut round a subject", subject, subject},
        {"a rough rectangle", roughRectangle(800, 600, 4), roughRectangle(800, 600, 4)},
        {"a comb of three teeth", comb, comb},
        {"a crossed square", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, {{0, 0}, {1, 1}, {1, 0}, {0, 1}}},
        {"a coordinate not finite", unbounded, unbounded},
        {"two points", {{0, 0}, {1, 1}}, {{0, 0}, {1, 1}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(asCut(c.outline), c.expected) << c.what;
}
