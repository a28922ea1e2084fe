#include "tagwriter.h"

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <QFile>
#include <QFileInfo>
#include <mutex>

#include "cdtextmetadata.h"
#include "formatfields.h"
#include "librarytags.h"

namespace qm::tagging {

namespace {

enum class Kind { None, Mp3, Ogg, Opus, Flac, Wma };

Kind KindOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("mp3")) return Kind::Mp3;
  if (suffix == QLatin1String("ogg")) return Kind::Ogg;
  if (suffix == QLatin1String("opus")) return Kind::Opus;
  if (suffix == QLatin1String("flac")) return Kind::Flac;
  if (suffix == QLatin1String("wma")) return Kind::Wma;
  return Kind::None;
}

// The comparison is exact and applies to whichever field is added, so a title of "Unknown Artist"
// is dropped too.
bool Describes(const metadata::Text& text) {
  return text.Known() && text.value != QLatin1String("Unknown Artist") &&
         text.value != QLatin1String("Unknown Album");
}

TagLib::String ToTagLib(const QString& text) {
  // toStdString gives UTF-8 bytes; without the explicit encoding TagLib would read them as
  // Latin-1.
  return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

// ID3v2 has no total field of its own: the number frame holds "n/total".
TagLib::PropertyMap PropertiesFor(const TagList& tags, Kind kind) {
  TagLib::PropertyMap map;
  QString total;
  // A pass of its own, because TrackTags lists TRACKTOTAL after TRACKNUMBER. Track 3 of 12 becomes
  // "3/12" in an MP3; the other kinds keep "3" and "12" as separate fields.
  for (const auto& [field, value] : tags)
    if (field == QLatin1String("TRACKTOTAL")) total = value;
  for (const auto& [field, value] : tags) {
    if (kind == Kind::Mp3 && field == QLatin1String("TRACKTOTAL")) continue;
    QString text = value;
    if (kind == Kind::Mp3 && field == QLatin1String("TRACKNUMBER") && !total.isEmpty())
      text += '/' + total;
    map.insert(ToTagLib(field), TagLib::StringList(ToTagLib(text)));
  }
  return map;
}

// What one file gets: its properties, the library fields ID3 and ASF write as frames of their
// own, and the cover.
struct Contents {
  TagLib::PropertyMap map;
  TagList library;
  const CoverImage* cover = nullptr;
};

// Every field of the file's tag is replaced, so a tag an encoder wrote itself goes too.
void ReplaceXiph(TagLib::Ogg::XiphComment* comment, const Contents& contents) {
  comment->removeAllFields();
  comment->removeAllPictures();
  comment->setProperties(contents.map);
  if (contents.cover) comment->addPicture(NewFlacPicture(*contents.cover));
}

bool SaveMp3(const QByteArray& name, const Contents& contents) {
  // Set once: tags are written on several threads at a time.
  static const bool utf8 = [] {
    TagLib::ID3v2::FrameFactory::instance()->setDefaultTextEncoding(TagLib::String::UTF8);
    return true;
  }();
  (void)utf8;
  TagLib::MPEG::File file(name.constData(), false);
  if (!file.isValid()) return false;
  TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
  tag->setProperties(contents.map);  // removes the library frames of an earlier writing too
  AddId3LibraryFrames(tag, contents.library);
  SetId3Cover(tag, contents.cover);
  return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4,
                   TagLib::File::DoNotDuplicate);
}

template <typename File>
bool SaveXiph(const QByteArray& name, const Contents& contents) {
  File file(name.constData(), false);
  if (!file.isValid()) return false;
  ReplaceXiph(file.tag(), contents);
  return file.save();
}

// FLAC keeps its pictures in blocks of their own, not in the comment.
bool SaveFlac(const QByteArray& name, const Contents& contents) {
  TagLib::FLAC::File file(name.constData(), false);
  if (!file.isValid()) return false;
  Contents withoutCover = contents;
  withoutCover.cover = nullptr;
  ReplaceXiph(file.xiphComment(true), withoutCover);
  file.removePictures();
  if (contents.cover) file.addPicture(NewFlacPicture(*contents.cover));
  return file.save();
}

// The release's full date stands for its year when it is that year's.
QString DateOf(const metadata::DiscMetadata& disc) {
  const QString& date = disc.release.date;
  if (disc.year.Known() && date.size() > 4 && date.startsWith(disc.year.value)) return date;
  return disc.year.value;
}

Contents ContentsFor(Kind kind, const metadata::DiscMetadata& disc, int number,
                     const TrackFacts& facts) {
  Contents contents;
  const GainFields gains = kind == Kind::Opus ? GainFields::R128 : GainFields::ReplayGain;
  contents.library = LibraryTags(disc, number, facts, gains);
  contents.cover = facts.cover.get();
  TagList tags = TrackTags(disc, number);
  if (kind == Kind::Ogg || kind == Kind::Opus || kind == Kind::Flac) tags += contents.library;
  // A FLAC file keeps the disc's samples: players that undo pre-emphasis look for the flag.
  if (const metadata::TrackMetadata* track = disc.Track(number);
      kind == Kind::Flac && track && track->preEmphasis)
    tags.append({QStringLiteral("PRE_EMPHASIS"), QStringLiteral("1")});
  contents.map = PropertiesFor(tags, kind);
  return contents;
}

}  // namespace

TagList TrackTags(const metadata::DiscMetadata& disc, int number) {
  TagList tags;
  auto add = [&tags](const char* field, const metadata::Text& text) {
    if (Describes(text)) tags.append({QString::fromLatin1(field), text.value});
  };
  if (const metadata::TrackMetadata* track = disc.Track(number)) add("TITLE", track->title);
  add("ARTIST", disc.TrackArtist(number));
  add("ALBUM", disc.album);
  add("ALBUMARTIST", disc.albumArtist);
  tags.append({QStringLiteral("TRACKNUMBER"), QString::number(number)});
  const int total = metadata::AudioTrackCount(disc);
  if (total > 0) tags.append({QStringLiteral("TRACKTOTAL"), QString::number(total)});
  add("DATE", {DateOf(disc), disc.year.source});
  add("GENRE", disc.genre);
  return tags;
}

bool TakesTags(const QString& path) {
  const Kind kind = KindOf(path);
  return kind != Kind::None && kind != Kind::Wma;
}

bool WriteTags(const QString& path, const QString& namedLike, const metadata::DiscMetadata& disc,
               int number, QString* error) {
  return WriteTags(path, namedLike, disc, number, TrackFacts{}, error);
}

bool WriteTags(const QString& path, const QString& namedLike, const metadata::DiscMetadata& disc,
               int number, const TrackFacts& facts, QString* error) {
  const Kind kind = KindOf(namedLike);
  if (kind == Kind::None) return true;
  // Tracks ripped side by side are tagged on their own threads; TagLib's shared state (its frame
  // factory and reference-counted strings) is not safe for that, so one file is tagged at a time.
  static std::mutex tagLibInUse;
  const std::lock_guard lock(tagLibInUse);
  const Contents contents = ContentsFor(kind, disc, number, facts);
  // A WMA file with nothing to add is left as its encoder wrote it.
  if (kind == Kind::Wma && contents.library.isEmpty() && !contents.cover) return true;
  const QByteArray name = QFile::encodeName(path);
  bool saved = false;
  switch (kind) {
    case Kind::Mp3: saved = SaveMp3(name, contents); break;
    case Kind::Ogg: saved = SaveXiph<TagLib::Ogg::Vorbis::File>(name, contents); break;
    case Kind::Opus: saved = SaveXiph<TagLib::Ogg::Opus::File>(name, contents); break;
    case Kind::Flac: saved = SaveFlac(name, contents); break;
    case Kind::Wma: saved = SaveWmaLibraryFields(name, contents.library, contents.cover); break;
    case Kind::None: break;
  }
  if (!saved) *error = QStringLiteral("the tags of %1 could not be written").arg(namedLike);
  return saved;
}

}  // namespace qm::tagging
