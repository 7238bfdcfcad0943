// kx_unit_VorbisComments.cpp: the Vorbis comment block
#include "tags/kx_unit_VorbisComments.h"
#include "tags/kx_tagAPEtag.h"
#include "tags/kx_unit_TagIO.h"

// Sorts raw comment entries into fields and decodes them as UTF-8 later. Offer takes one entry per
// call, so the last entry of a repeated name wins, and names it does not know are dropped.
// TakeVorbisComments then turns the gathered bytes into text and the track into a number.
void TVorbisComments::Offer(const QByteArray& Entry)
{
    const qsizetype eq = Entry.indexOf('=');
    if (eq < 0) {
        if (Vendor.isEmpty())
            Vendor = Entry;
        return;
    }
    const QByteArray name = Entry.left(eq).toUpper();
    // Only the first "=" splits, so "TITLE=a=b" gives the value "a=b".
    const QByteArray value = Entry.mid(eq + 1);
    if (name == "TITLE")
        Title = value;
    else if (name == "ARTIST")
        Artist = value;
    else if (name == "ALBUM")
        Album = value;
    else if (name == "TRACKNUMBER")
        Track = value;
    else if (name == "DATE")
        Date = value;
    else if (name == "GENRE")
        Genre = value;
    else if (name == "COMMENT")
        Comment = value;
}

uint8_t TVorbisComments::TrackNumber() const
{
    // "300/400" leaves 300, whose low 8 bits are 44.
    return static_cast<uint8_t>(LeadingNumber(TrimControls(DecodeUTF8(Track))) & 0xFF);
}

void TakeVorbisComments(const TVorbisComments& Raw, TVorbisTexts& Into)
{
    Into.Title = DecodeUTF8(Raw.Title);
    Into.Artist = DecodeUTF8(Raw.Artist);
    Into.Album = DecodeUTF8(Raw.Album);
    Into.Date = DecodeUTF8(Raw.Date);
    Into.Genre = DecodeUTF8(Raw.Genre);
    Into.Comment = DecodeUTF8(Raw.Comment);
    Into.Vendor = DecodeUTF8(Raw.Vendor);
    Into.Track = Raw.TrackNumber();
}
