// kx_tagID3v1.cpp: the 128-byte ID3v1 block at the end of a file
#include "tags/kx_tagID3v1.h"
#include "base/kx_unit_ByteReader.h"
#include "platform/kx_unit_Text8.h"
#include "tags/kx_unit_TagIO.h"
#include <QIODevice>
#include <iterator>

namespace {

// Reads the 128-byte block at the end of a file into text fields and a genre number, and turns
// such numbers into names. A genre number is the index into this table, so entries must keep their
// places: 17 is "Rock". Read settles the block's version before it takes the comment, because
// version 1.1 gives the comment's last two bytes to a zero and the track number.
const char* const kGenres[] = {
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta",
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychadelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    "Folk",
    "Folk-Rock",
    "National Folk",
    "Swing",
    "Fast Fusion",
    "Bebob",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progessive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhythmic Soul",
    "Freestyle",
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "A capella",
    "Euro-House",
    "Dance Hall",
    "Goa",
    "Drum & Bass",
    "Club-House",
    "Hardcore",
    "Terror",
    "Indie",
    "BritPop",
    "Negerpunk",
    "Polsk Punk",
    "Beat",
    "Christian Gangsta Rap",
    "Heavy Metal",
    "Black Metal",
    "Crossover",
    "Contemporary Christian",
    "Christian Rock",
    "Merengue",
    "Salsa",
    "Trash Metal",
    "Anime",
    "JPop",
    "Synthpop",
};
// A lost comma would join two names and shift every later number; the count catches that, though
// not two names swapped.
static_assert(std::size(kGenres) == 148);

// A fixed-width field: padding (blanks, zeros) goes; old taggers also leave junk after a
// NUL, which would otherwise end up inside the value.
QString field(QByteArrayView Block, qsizetype From, qsizetype Length)
{
    // The cut at the NUL comes first, so that blanks before it become trailing ones: "Abc", two
    // blanks, a NUL and junk give "Abc". From and Length must lie inside the block, as sliced does
    // not clamp them.
    return DecodeText8(TrimTrailingControls(UpToNul(Block.sliced(From, Length))));
}

} // namespace

QString ID3v1GenreName(int GenreID)
{
    // The default GenreID of 255 falls outside the table and gives an empty name.
    return (GenreID >= 0 && GenreID < int(std::size(kGenres))) ? QString::fromLatin1(kGenres[GenreID]) : QString();
}

QString TID3v1::GenreName() const
{
    return ID3v1GenreName(GenreID);
}

bool TID3v1::Read(const QString& FileName)
{
    // Cleared here as well, so a file that cannot be opened does not leave the previous file's
    // values behind.
    Reset();
    return ReadTagFile(FileName, [this](QIODevice& d) { return Read(d); });
}

bool TID3v1::Read(QIODevice& Device)
{
    Reset();
    const qint64 length = Device.size();
    if (length < kID3v1Size)
        return false;
    const QByteArray block = ReadAt(Device, length - kID3v1Size, kID3v1Size);
    if (block.size() != kID3v1Size)
        return false;
    // No block is a normal result: the read succeeds with Exists false and the fields at their
    // defaults.
    if (!block.startsWith("TAG"))
        return true;

    Exists = true;
    const char b125 = block[125];
    const char b126 = block[126];
    // Bytes 125 and 126 are the end of a 30-byte comment or, in 1.1, a filler and the track.
    // Values 0 and 7 mean track 7; a blank filler is accepted for blank-padded blocks. Two zeros
    // or two blanks are plain padding and leave version 1.
    if ((b125 == 0 && b126 != 0) || (b125 == ' ' && b126 != ' '))
        VersionID = 2;
    // The fields lie end to end: 3 + 30 = 33, 33 + 30 = 63, 63 + 30 = 93, 93 + 4 = 97.
    Title = field(block, 3, 30);
    Artist = field(block, 33, 30);
    Album = field(block, 63, 30);
    Year = field(block, 93, 4);
    if (VersionID == 2) {
        // 28 bytes end at 125, so filler and track stay out of the text.
        Comment = field(block, 97, 28);
        Track = static_cast<uint8_t>(b126);
    } else {
        Comment = field(block, 97, 30);
    }
    // Where char is signed, genre 140 would otherwise arrive as a negative number.
    GenreID = static_cast<uint8_t>(block[127]);
    return true;
}
