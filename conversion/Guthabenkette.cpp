#include "Guthabenkette.h"

#include <algorithm>

namespace {

// Same-second groups larger than this go in the file's order: the search for the row that
// follows costs the square of the group's size, and groups that large are no real export.
constexpr qsizetype groesteSuche = 64;

std::optional<qint64> differenz(qint64 a, qint64 b)
{
    qint64 d = 0;
    if (__builtin_sub_overflow(a, b, &d))
        return std::nullopt;
    return d;
}

} // namespace

void Guthabenkette::glied(qsizetype index, qint64 zeitpunkt, qint64 nachher, qint64 bucht,
                          bool vielleichtOhneWirkung, bool gebuehrWidersprichtNetto)
{
    m_glieder.append(
        {index, zeitpunkt, nachher, bucht, vielleichtOhneWirkung, gebuehrWidersprichtNetto});
}

// One walk through the rows in time order, with the balance reached so far.
class Guthabenkette::Gang
{
public:
    explicit Gang(Ergebnis& ergebnis) : m_ergebnis(ergebnis) {}

    // The earliest second: the row to start with is the one whose balance before it no other
    // row of the second leads to; where none or several are, the first in order.
    void beginne(QList<const Glied*>& gruppe)
    {
        QList<qint64> vorher, nachher;
        for (const Glied* g : std::as_const(gruppe)) {
            const auto v = differenz(g->nachher, g->bucht);
            vorher.append(v.value_or(g->nachher));
            nachher.append(g->nachher);
        }
        QList<qsizetype> offen;
        for (qsizetype k = 0; k < gruppe.size() && gruppe.size() <= groesteSuche; ++k)
            if (!fuehrtHin(nachher, k, vorher[k]))
                offen.append(k);
        const qsizetype start = offen.size() == 1 ? offen.first() : 0;
        const Glied* erster = gruppe.takeAt(start);
        const auto anfang = differenz(erster->nachher, erster->bucht);
        m_ergebnis.zuGross = !anfang;
        m_ergebnis.anfang = anfang.value_or(0);
        if (erster->gebuehrWidersprichtNetto)
            m_ergebnis.brueche.append({erster->index, erster->bucht, std::nullopt, true});
        m_stand = erster->nachher;
    }

    void folge(const Glied& g) { pruefe(g); }

    // The rows of one second, after the balance reached so far.
    void folge(QList<const Glied*>& gruppe)
    {
        if (gruppe.size() > groesteSuche) {
            for (const Glied* g : std::as_const(gruppe))
                pruefe(*g);
            return;
        }
        while (!gruppe.isEmpty())
            pruefe(*gruppe.takeAt(naechster(gruppe)));
    }

    qint64 stand() const { return m_stand; }

private:
    bool folgtMitBuchung(const Glied& g) const { return differenz(g.nachher, m_stand) == g.bucht; }
    bool folgtOhneWirkung(const Glied& g) const
    {
        return g.vielleichtOhneWirkung && g.nachher == m_stand;
    }

    // Whether a row other than the k-th leads to the balance `wert`.
    static bool fuehrtHin(const QList<qint64>& nachher, qsizetype k, qint64 wert)
    {
        for (qsizetype j = 0; j < nachher.size(); ++j)
            if (j != k && nachher[j] == wert)
                return true;
        return false;
    }

    // The row that follows from the balance reached, the file's order deciding among equals.
    // A row that books nothing and leaves the balance where it is goes first, since it can
    // follow only now; then one after which another row of the second can follow, so that no
    // row is left over that could have followed had the other gone first; then a row whose
    // unchanged balance shows that it moved nothing; then one after which nothing follows.
    qsizetype naechster(const QList<const Glied*>& gruppe) const
    {
        qsizetype beste = 0;
        int besterRang = 0;
        for (qsizetype k = 0; k < gruppe.size(); ++k) {
            if (const int rang = rangAlsNaechster(gruppe, k); rang > besterRang) {
                beste = k;
                besterRang = rang;
            }
        }
        return beste;
    }

    int rangAlsNaechster(const QList<const Glied*>& gruppe, qsizetype k) const
    {
        const Glied& g = *gruppe[k];
        if (folgtMitBuchung(g))
            return g.bucht == 0 ? 4 : fuehrtWeiter(gruppe, k) ? 3 : 1;
        return folgtOhneWirkung(g) ? 2 : 0;
    }

    // Whether another row of the second can follow the k-th, or none is left after it.
    static bool fuehrtWeiter(const QList<const Glied*>& gruppe, qsizetype k)
    {
        if (gruppe.size() == 1)
            return true;
        const qint64 danach = gruppe[k]->nachher;
        for (qsizetype j = 0; j < gruppe.size(); ++j) {
            if (j == k)
                continue;
            const Glied& g = *gruppe[j];
            if (differenz(g.nachher, danach) == g.bucht ||
                (g.vielleichtOhneWirkung && g.nachher == danach))
                return true;
        }
        return false;
    }

    void pruefe(const Glied& g)
    {
        if (!folgtMitBuchung(g)) {
            if (folgtOhneWirkung(g))
                m_ergebnis.ohneWirkung.append(g.index);
            else
                m_ergebnis.brueche.append(
                    {g.index, g.bucht, differenz(g.nachher, m_stand), g.gebuehrWidersprichtNetto});
        } else if (g.gebuehrWidersprichtNetto) {
            m_ergebnis.brueche.append({g.index, g.bucht, g.bucht, true});
        }
        m_stand = g.nachher;
    }

    Ergebnis& m_ergebnis;
    qint64 m_stand = 0;
};

Guthabenkette::Ergebnis Guthabenkette::pruefe() const
{
    Ergebnis ergebnis;
    if (m_glieder.isEmpty())
        return ergebnis;

    // In time order; ties in the file's order, backwards in a file listing the newest first.
    QList<const Glied*> folge;
    folge.reserve(m_glieder.size());
    for (const Glied& g : m_glieder)
        folge.append(&g);
    if (m_glieder.first().zeitpunkt > m_glieder.last().zeitpunkt)
        std::reverse(folge.begin(), folge.end());
    const auto frueher = [](const Glied* a, const Glied* b) { return a->zeitpunkt < b->zeitpunkt; };
    if (!std::is_sorted(folge.cbegin(), folge.cend(), frueher))
        std::stable_sort(folge.begin(), folge.end(), frueher);

    Gang gang(ergebnis);
    QList<const Glied*> gruppe;
    for (qsizetype von = 0; von < folge.size();) {
        qsizetype bis = von;
        while (bis < folge.size() && folge[bis]->zeitpunkt == folge[von]->zeitpunkt)
            ++bis;
        if (von > 0 && bis - von == 1) { // the common case: a second of its own
            gang.folge(*folge[von]);
        } else {
            gruppe = folge.mid(von, bis - von);
            if (von == 0)
                gang.beginne(gruppe);
            gang.folge(gruppe);
        }
        von = bis;
    }
    ergebnis.schluss = gang.stand();
    std::sort(ergebnis.brueche.begin(), ergebnis.brueche.end(),
              [](const Kettenbruch& a, const Kettenbruch& b) { return a.index < b.index; });
    std::sort(ergebnis.ohneWirkung.begin(), ergebnis.ohneWirkung.end());
    return ergebnis;
}
