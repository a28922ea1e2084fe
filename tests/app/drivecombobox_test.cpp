// The drive chooser's entries, shortened to fit: the file name and the drive's description stay.
#include "drivecombobox.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

namespace qm::test {
namespace {

// Each shortened result is recognised by this one character. No input below contains it, so
// finding it in a result means that something was cut.
const QString kEllipsis = QStringLiteral("\u2026");
const QString kImage = QStringLiteral(
    "/home/ada/Music/rips from the attic/boxes of old discs/2026/Album.cue: Virtual drive (CUE "
    "image)");

TEST(ElideDriveEntry, KeepsTheFileNameAndDescriptionWhateverGivesWay) {
  // The limits are measured with the same metrics that ElideDriveEntry receives, so the cases hold
  // whatever the real glyph widths are.
  const QFontMetrics metrics(QFont(QStringLiteral("DejaVu Sans"), 9));
  const auto width = [&](const QString& text) { return metrics.horizontalAdvance(text); };
  struct Case {
    const char* name;
    QString text;
    int width;
    // This is deliberately shorter than the text the limit was measured for. The second case has
    // room for "/home/ada/Mu" before the ellipsis but asks only for "/home/", so the exact place
    // of the cut stays open.
    QString starts;  // the shown text begins with it
    QString ends;    // ... and ends with it
    bool elided;
  };
  // The rows show the order in which parts give way. Folders go first, and the description is cut
  // at its end only when that is not enough: "/dev/sr0: HL-DT-ST..." becomes "…/sr0: HL...…",
  // losing its folder and its tail. Without a folder only the tail goes.
  const Case cases[] = {
      {"fits whole", kImage, width(kImage), QStringLiteral("/home/ada/"),
       QStringLiteral("(CUE image)"), false},
      {"folders give way in the middle", kImage,
       width(QStringLiteral("/home/ada/Mu") + kEllipsis +
             QStringLiteral("2026/Album.cue: Virtual drive (CUE image)")),
       QStringLiteral("/home/"), QStringLiteral("/Album.cue: Virtual drive (CUE image)"), true},
      {"only the file name and the description's start fit", kImage,
       width(kEllipsis + QStringLiteral("/Album.cue: Virtual dr") + kEllipsis),
       kEllipsis + QStringLiteral("/Album.cue: Vir"), kEllipsis, true},
      {"a device's long description is cut at its end",
       QStringLiteral("/dev/sr0: HL-DT-ST BD-RE WH16NS60 with a very long vendor description"),
       width(QStringLiteral("/dev/sr0: HL-DT-ST BD-RE")), kEllipsis + QStringLiteral("/sr0: HL"),
       kEllipsis, true},
      {"a name without a folder is cut at its end",
       QStringLiteral("sr0: a drive with a description longer than the box"),
       width(QStringLiteral("sr0: a drive with")), QStringLiteral("sr0: a drive"), kEllipsis, true},
      {"a path without a description keeps its file name",
       QStringLiteral("/srv/discs/one/two/three/four/five/six/Concert.toc"),
       width(QStringLiteral("/srv/") + kEllipsis + QStringLiteral("six/Concert.toc")),
       QStringLiteral("/s"), QStringLiteral("/Concert.toc"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString shown = ElideDriveEntry(c.text, metrics, c.width);
    // The limit is an upper bound, so a narrower result also passes.
    EXPECT_LE(width(shown), c.width) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(c.starts)) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(c.ends)) << shown.toStdString();
    EXPECT_EQ(shown.contains(kEllipsis), c.elided) << shown.toStdString();
    if (!c.elided) {
      // A text exactly as wide as the limit must come back whole, which guards the boundary of the
      // comparison.
      EXPECT_EQ(shown, c.text);
    }
  }
}

}  // namespace
}  // namespace qm::test
