/*
 * Writes a compound-file container that holds one stream named "Workbook", made of the given
 * pieces joined in order. WriteCompoundFile builds a CompoundFileWriter. Its write() sums the
 * pieces, pads the stream to at least 4096 bytes and sizes the FAT and DIFAT. It then emits the
 * header, the pieces, zero padding, the directory, the FAT and the DIFAT in that order. Every
 * sector number comes from four counters, so header(), directory(), fat() and difat() may run only
 * after write() has set them. The first short write returns false.
 */
#include "core/writers/CompoundFile.h"

#include <QIODevice>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int SectorSize = 512;
// Values from DifSect upward are markers, not sector numbers: FreeSect marks an unused FAT entry,
// EndOfChain ends a chain, and FatSect and DifSect mark sectors that hold the FAT and the DIFAT.
constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int HeaderDifatEntries = 109;
// A FAT or DIFAT sector holds 128 four-byte entries.
constexpr int EntriesPerSector = SectorSize / 4;
// Streams below this size would live in the mini stream; the workbook is padded up to it.
constexpr qsizetype MiniStreamCutoff = 4096;

inline void put16(char *p, quint16 v) { qToLittleEndian(v, p); }
inline void put32(char *p, quint32 v) { qToLittleEndian(v, p); }

// Layout: the stream's sectors in one run, then the directory, the FAT and
// the DIFAT sectors.
class CompoundFileWriter
{
public:
    // Holds references, so the device and the pieces must outlive the writer, as they do in
    // WriteCompoundFile's single expression.
    CompoundFileWriter(QIODevice &out, const QList<QByteArray> &pieces)
        : m_out(out), m_pieces(pieces)
    {
    }
    bool write();

private:
    // True only when every byte was accepted.
    bool put(const QByteArray &bytes) { return m_out.write(bytes) == bytes.size(); }
    QByteArray header() const;
    QByteArray directory() const;
    QByteArray fat() const;
    QByteArray difat() const;

    QIODevice &m_out;
    const QList<QByteArray> &m_pieces;
    // write() sets these four counts before anything else runs, and every sector number below is
    // derived from them.
    quint32 m_streamSize = 0;
    quint32 m_streamSectors = 0;
    quint32 m_fatSectors = 0;
    quint32 m_difatSectors = 0;
    // Sectors run in this order: the stream from sector 0, then the directory, the FAT and the
    // DIFAT. With 20 stream sectors the directory is sector 20 and the FAT starts at 21.
    quint32 directorySector() const { return m_streamSectors; }
    quint32 firstFatSector() const { return m_streamSectors + 1; }
    quint32 firstDifatSector() const { return firstFatSector() + m_fatSectors; }
    quint32 totalSectors() const { return firstDifatSector() + m_difatSectors; }
};

bool CompoundFileWriter::write()
{
    qint64 size = 0;
    for (const QByteArray &p : m_pieces)
        size += p.size();
    // A stream shorter than 4096 bytes is declared as 4096, so readers look for it in regular
    // sectors and no mini stream is needed; 100 bytes give 8 sectors.
    const qint64 padded = std::max<qint64>(size, MiniStreamCutoff);
    m_streamSize = quint32(padded);
    m_streamSectors = quint32((padded + SectorSize - 1) / SectorSize);

    // The FAT must also map its own sectors and the DIFAT's, so grow both until they settle.
    for (;;) {
        // With 10000 bytes there are 20 stream sectors. The first pass counts 21 sectors and one
        // FAT sector; the second counts 22 and still one, and the loop stops.
        const quint32 fat = (totalSectors() + EntriesPerSector - 1) / EntriesPerSector;
        // Past the 109 FAT locations in the header, each DIFAT sector lists 127 more, and its last
        // entry links to the next DIFAT sector.
        const quint32 difat = fat > HeaderDifatEntries
            ? (fat - HeaderDifatEntries + EntriesPerSector - 2) / (EntriesPerSector - 1)
            : 0;
        if (fat == m_fatSectors && difat == m_difatSectors)
            break;
        m_fatSectors = fat;
        m_difatSectors = difat;
    }

    if (!put(header()))
        return false;
    for (const QByteArray &p : m_pieces)
        if (!put(p))
            return false;
    // Zero bytes up to the end of the last stream sector, counted from the unpadded size, so they
    // also fill out the declared 4096.
    const qint64 tail = qint64(m_streamSectors) * SectorSize - size;
    return put(QByteArray(tail, '\0')) && put(directory()) && put(fat()) && put(difat());
}

QByteArray CompoundFileWriter::header() const
{
    QByteArray h(SectorSize, '\0');
    char *p = h.data();
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(p, signature, 8);
    put16(p + 24, 0x003E); // minor version
    put16(p + 26, 0x0003); // major version: 512-byte sectors
    put16(p + 28, 0xFFFE); // little-endian
    put16(p + 30, 9); // sector shift
    put16(p + 32, 6); // mini sector shift
    put32(p + 40, 0); // directory sectors (always 0 in version 3)
    put32(p + 44, m_fatSectors);
    put32(p + 48, directorySector());
    put32(p + 52, 0);
    put32(p + 56, quint32(MiniStreamCutoff));
    put32(p + 60, EndOfChain); // no mini FAT
    put32(p + 64, 0);
    put32(p + 68, m_difatSectors ? firstDifatSector() : EndOfChain);
    put32(p + 72, m_difatSectors);
    // The header lists the first 109 FAT sectors; any further ones go into the DIFAT sectors.
    for (int i = 0; i < HeaderDifatEntries; ++i)
        put32(p + 76 + 4 * i, quint32(i) < m_fatSectors ? firstFatSector() + quint32(i) : FreeSect);
    return h;
}

QByteArray CompoundFileWriter::directory() const
{
    QByteArray d(SectorSize, '\0');
    // Each entry is 128 bytes, four to the sector. The name is written as little-endian UTF-16,
    // with its terminator left from the zero fill, and its length counts that terminator, so
    // "Workbook" gives 18.
    auto entry = [&d](int index, const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
        char *e = d.data() + index * 128;
        for (qsizetype i = 0; i < name.size(); ++i)
            put16(e + 2 * i, name.at(i).unicode());
        put16(e + 64, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        e[66] = char(type);
        e[67] = 1; // black
        put32(e + 68, NoStream);
        put32(e + 72, NoStream);
        put32(e + 76, child);
        put32(e + 116, start);
        put32(e + 120, size);
    };
    // The root owns no data and has the stream entry as its only child; the stream starts at
    // sector 0 with the padded size.
    entry(0, u"Root Entry"_s, 5, 1, EndOfChain, 0);
    entry(1, u"Workbook"_s, 2, NoStream, 0, m_streamSize);
    entry(2, QString(), 0, NoStream, 0, 0);
    entry(3, QString(), 0, NoStream, 0, 0);
    // The two unused entries get colour 0 back after the lambda set it to 1.
    d[2 * 128 + 67] = 0;
    d[3 * 128 + 67] = 0;
    return d;
}

QByteArray CompoundFileWriter::fat() const
{
    // Filled with 0xFF, so every entry not set below reads as FreeSect.
    QByteArray f(qsizetype(m_fatSectors) * SectorSize, '\xFF');
    char *p = f.data();
    // The stream is one run, so each sector links to the next and the last one ends the chain.
    for (quint32 s = 0; s < m_streamSectors; ++s)
        put32(p + 4 * s, s + 1 == m_streamSectors ? EndOfChain : s + 1);
    // The directory is a chain of a single sector.
    put32(p + 4 * directorySector(), EndOfChain);
    for (quint32 s = 0; s < m_fatSectors; ++s)
        put32(p + 4 * (firstFatSector() + s), FatSect);
    for (quint32 s = 0; s < m_difatSectors; ++s)
        put32(p + 4 * (firstDifatSector() + s), DifSect);
    return f;
}

QByteArray CompoundFileWriter::difat() const
{
    QByteArray d(qsizetype(m_difatSectors) * SectorSize, '\xFF');
    char *p = d.data();
    quint32 fatIndex = HeaderDifatEntries;
    for (quint32 s = 0; s < m_difatSectors; ++s) {
        char *sector = p + s * SectorSize;
        // Continues from FAT index 109, with 127 entries per sector; unused entries keep the 0xFF
        // fill.
        for (int i = 0; i < EntriesPerSector - 1 && fatIndex < m_fatSectors; ++i, ++fatIndex)
            put32(sector + 4 * i, firstFatSector() + fatIndex);
        // The last four bytes link to the next DIFAT sector, or end the chain.
        put32(sector + SectorSize - 4, s + 1 < m_difatSectors ? firstDifatSector() + s + 1 : EndOfChain);
    }
    return d;
}

} // namespace

bool WriteCompoundFile(QIODevice &out, const QList<QByteArray> &pieces)
{
    return CompoundFileWriter(out, pieces).write();
}
