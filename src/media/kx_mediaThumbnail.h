// kx_mediaThumbnail.h: small JPEG thumbnails of photos, from an embedded preview or a scaled decode
#pragma once
#include <QByteArray>
#include <QString>

/// At most kSide pixels on the longer side, turned as Orientation (EXIF 1-8, 0 as 1) says,
/// JPEG at the highest of a few qualities that stays within kTargetBytes. Encoded is the
/// picture as stored: an embedded preview or the whole file. Decoding asks the decoder to
/// scale while it decodes and refuses pictures that would need more than kAllocationLimitMB.
/// Empty when the bytes do not decode; Error then says why. Safe on any thread.
QByteArray MakeThumbnail(const QByteArray& Encoded, int Orientation, QString* Error = nullptr);
/// A thumbnail as PNG into FileName; false when it does not decode or cannot be written.
bool WriteThumbnailPng(const QByteArray& Thumbnail, const QString& FileName);

constexpr int kThumbnailSide = 256;
constexpr int kThumbnailTargetBytes = 8 * 1024;
constexpr int kThumbnailAllocationLimitMB = 256;
/// Files past this are not decoded for a thumbnail (a raw without a preview, a huge TIFF).
constexpr qint64 kThumbnailMaxFileBytes = 64 * 1024 * 1024;
