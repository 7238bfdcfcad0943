// kx_unit_TextOutput.cpp: buffered lines into a file that is replaced whole
#include "exchange/kx_unit_TextOutput.h"
#include "base/kx_unit_Error.h"
#include "platform/kx_unit_Text8.h"

namespace {

// Large enough that a write costs little next to the lines it carries.
constexpr qsizetype kBufferBytes = 1 << 20;

} // namespace

TTextOutput::TTextOutput(const QString& FileName)
    : m_file(FileName)
{
    // The lines are buffered here already: no second copy in the file object's own buffer.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EKavorex(m_file.errorString());
    m_buffer.reserve(kBufferBytes + 4096);
}

void TTextOutput::WriteLine(QStringView Line)
{
    AppendText8(m_buffer, Line);
    endLine();
}

void TTextOutput::WriteLine(QByteArrayView Utf8Line)
{
    m_buffer.append(Utf8Line);
    endLine();
}

void TTextOutput::endLine()
{
    m_buffer.append("\r\n", 2);
    if (m_buffer.size() >= kBufferBytes)
        flush();
}

void TTextOutput::flush()
{
    if (m_buffer.isEmpty())
        return;
    if (m_file.write(m_buffer) != m_buffer.size())
        throw EKavorex(m_file.errorString());
    m_buffer.resize(0);
}

void TTextOutput::Commit()
{
    flush();
    if (!m_file.commit())
        throw EKavorex(m_file.errorString());
}
