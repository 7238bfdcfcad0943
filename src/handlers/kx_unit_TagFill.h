// kx_unit_TagFill.h: the handlers' fill routines: run a reader on a file and copy its values into a tag record
#pragma once

class QString;
class TTagInfo;
class TID3v1;
class TID3v2;
class TAPEtag;

// The shared blocks, for every reader that reads these tags as part of its work.
/// Artist, Title, Album, Year, Genre (name of the genre number), Comments, Track (8-bit).
void AddID3v1Block(const TID3v1& Tag, TTagInfo& Tags);
/// Artist, Title, Album, Year, Genre, Comments, Track (16-bit).
void AddID3v2Block(const TID3v2& Tag, TTagInfo& Tags);
/// Artist, Title, Album, Year, Genre, Comments, Track (8-bit), Copyright.
void AddAPEBlock(const TAPEtag& Tag, TTagInfo& Tags);

// One routine per handler. Each returns false, recording nothing, when its reader could not
// read the file.
/// The two ID3 tags (where both hold a key the ID3v2 value wins), then the stream values
/// from the frames: DurationSec, BitRateKBS, SampleRateHZ, Channels.
bool FillMP3(const QString& FileName, TTagInfo& Tags);
/// Both ID3 tags (ID3v1 values win) and the MPEG stream values.
bool FillMPG(const QString& FileName, TTagInfo& Tags);
bool FillWAV(const QString& FileName, TTagInfo& Tags);
bool FillAPE(const QString& FileName, TTagInfo& Tags);
bool FillCDA(const QString& FileName, TTagInfo& Tags);
bool FillWMA(const QString& FileName, TTagInfo& Tags);
/// BitRateKBS carries the stream's bit rate in kbit/s, rounded.
bool FillWPA(const QString& FileName, TTagInfo& Tags);
bool FillOGG(const QString& FileName, TTagInfo& Tags);
bool FillVQF(const QString& FileName, TTagInfo& Tags);
/// BitRateKBS carries this reader's bit rate in bit/s, as it is.
bool FillAAC(const QString& FileName, TTagInfo& Tags);
/// The stream values and the Vorbis comments, under the keys of the OGG handler.
bool FillFLAC(const QString& FileName, TTagInfo& Tags);
bool FillOFR(const QString& FileName, TTagInfo& Tags);
/// Video files through the container reader: Artist, Title, DurationSec, Width, Height,
/// FrameRate, VideoCodec, AudioCodec, SampleRateHZ, Channels, BitRateKBS.
bool FillVideo(const QString& FileName, TTagInfo& Tags);
/// Audio in MP4, Ogg Opus, AIFF and other containers: the tags and stream values under the
/// keys of the other audio readers, and AudioCodec (AAC, ALAC, Opus, PCM ...).
bool FillContainerAudio(const QString& FileName, TTagInfo& Tags);
/// PDF documents: Title, Author, Pages.
bool FillDocument(const QString& FileName, TTagInfo& Tags);
/// Photos: Width, Height (as displayed), DateTaken, CameraMake, CameraModel, LensModel,
/// ExposureTime, FNumber, ISO, FocalLengthMM, GPSLatitude, GPSLongitude, Orientation. A
/// damaged file keeps the values read before the damage and returns false.
bool FillImage(const QString& FileName, TTagInfo& Tags);
