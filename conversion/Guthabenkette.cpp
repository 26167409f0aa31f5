#include "Guthabenkette.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {

std::optional<qint64> differenz(qint64 a, qint64 b)
{
    qint64 d = 0;
    if (__builtin_sub_overflow(a, b, &d))
        return std::nullopt;
    return d;
}

} // namespace

void Guthabenkette::glied(qsizetype index, qint64 zeitpunkt, qint64 nachher, qint64 bucht,
                          bool vielleichtOhneWirkung, bool gebuehrWidersprichtNetto,
                          bool widersprichtOhneVorzeichen, bool mehrdeutig)
{
    m_glieder.append({index, zeitpunkt, nachher, bucht, vielleichtOhneWirkung,
                      gebuehrWidersprichtNetto, widersprichtOhneVorzeichen, mehrdeutig});
}

// The steps of one stretch that time leaves unordered, as a graph whose nodes are balances,
// and a walk through all of them. Its buffers serve every stretch of a check in turn.
class Guthabenkette::Strecke
{
public:
    using Zeilen = std::span<const Glied* const>;

    // Puts the rows of a stretch, given in the order that breaks ties, into the order of a
    // walk through their steps. `start` is the balance reached before the stretch; for the
    // earliest stretch there is none, and `danach` (the rows of the next stretch) tells
    // where a round of steps must end. Returns the balance the walk starts from; the order
    // is then `ordnung()`, as places in `zeilen`.
    qint64 ordne(Zeilen zeilen, std::optional<qint64> start, Zeilen danach)
    {
        knotenAnlegen(zeilen.size());
        const qsizetype m = zeilen.size();
        m_von.resize(m);
        m_nach.resize(m);
        for (qsizetype e = 0; e < m; ++e) {
            const Glied& g = *zeilen[e];
            m_nach[e] = knoten(g.nachher);
            m_von[e] = g.bucht == 0 ? m_nach[e] : knoten(vorher(g));
        }
        const int startKnoten = start ? knoten(*start) : -1;
        m_ueberschuss.assign(m_werte.size(), 0);
        for (qsizetype e = 0; e < m; ++e) {
            ++m_ueberschuss[m_von[e]];
            --m_ueberschuss[m_nach[e]];
        }
        bleibenWoNoetig(zeilen, startKnoten);

        int von = startKnoten;
        if (!start)
            von = m_werte.empty() ? -1 : ersterKnoten(zeilen, danach);
        kantenOrdnen();
        m_folge.clear();
        if (von >= 0)
            gehe(von);
        einschieben(von, zeilen);
        return von >= 0 ? m_werte[von] : zeilen.front()->nachher;
    }

private:
    static qint64 vorher(const Glied& g)
    {
        return differenz(g.nachher, g.bucht).value_or(g.nachher);
    }

    // An open-addressing table from balance to node, sized for the balances a correct
    // stretch has (one more than its rows) and grown where there are more, so that it stays
    // at most half full. Fresh memory costs as much as the walk itself: nothing is touched
    // that the stretch does not need.
    void knotenAnlegen(qsizetype zeilen)
    {
        qsizetype groesse = 16;
        while (groesse < 2 * (zeilen + 1))
            groesse *= 2;
        m_plaetze.assign(groesse, -1);
        m_werte.clear();
        m_werte.reserve(2 * zeilen + 1);
    }

    void tabelleVergroessern()
    {
        m_plaetze.assign(2 * m_plaetze.size(), -1);
        for (qsizetype k = 0; k < qsizetype(m_werte.size()); ++k)
            m_plaetze[platzVon(m_werte[k])] = int(k);
    }

    // The place of a balance in the table: its node's, or the empty one where it would go.
    std::size_t platzVon(qint64 wert) const
    {
        const std::size_t maske = m_plaetze.size() - 1;
        std::size_t platz = (quint64(wert) * 0x9E3779B97F4A7C15ull) >> 17 & maske;
        while (m_plaetze[platz] >= 0 && m_werte[m_plaetze[platz]] != wert)
            platz = (platz + 1) & maske;
        return platz;
    }

    int knoten(qint64 wert)
    {
        const std::size_t platz = platzVon(wert);
        if (m_plaetze[platz] >= 0)
            return m_plaetze[platz];
        const int neu = int(m_werte.size());
        m_plaetze[platz] = neu;
        m_werte.push_back(wert);
        if (2 * m_werte.size() > m_plaetze.size())
            tabelleVergroessern();
        return neu;
    }

    int finde(qint64 wert) const { return m_plaetze[platzVon(wert)]; }

    // A walk starts at a node with one step more out of it than into it, or anywhere on a
    // round; the row that starts a walk may stay at its balance where that makes the difference.
    // Where a step leaves a node with more steps out than a walk can use and reaches one with
    // too few, a row that may have moved nothing stays at its balance instead, the file's
    // order choosing among such rows.
    void bleibenWoNoetig(Zeilen zeilen, int startKnoten)
    {
        qsizetype zuViel = 0;
        for (const int u : m_ueberschuss)
            zuViel += std::max(u, 0);
        for (qsizetype e = 0; e < qsizetype(zeilen.size()); ++e) {
            if (!zeilen[e]->vielleichtOhneWirkung || m_von[e] == m_nach[e])
                continue;
            const int v = m_von[e];
            const int n = m_nach[e];
            const auto erlaubt = [startKnoten](int k) { return k == startKnoten ? 1 : 0; };
            const bool hilft = startKnoten >= 0
                                   ? m_ueberschuss[v] > erlaubt(v) && m_ueberschuss[n] < erlaubt(n)
                                   : zuViel > 1 && m_ueberschuss[v] > 0 && m_ueberschuss[n] < 0;
            if (!hilft)
                continue;
            --m_ueberschuss[v];
            ++m_ueberschuss[n];
            --zuViel;
            m_von[e] = n;
        }
    }

    // The earliest stretch: where a walk must start, or, on a round, the balance the next
    // row starts from where the round passes it; else the first row's balance before it.
    int ersterKnoten(Zeilen zeilen, Zeilen danach)
    {
        for (qsizetype e = 0; e < qsizetype(zeilen.size()); ++e)
            if (m_ueberschuss[m_von[e]] > 0)
                return m_von[e];
        const qsizetype knotenzahl = m_werte.size();
        std::vector<bool> hatSchritt(knotenzahl, false);
        for (const int v : m_von)
            hatSchritt[v] = true;
        for (const Glied* g : danach) {
            for (const qint64 wert : {vorher(*g), g->nachher}) {
                if (const int k = finde(wert); k >= 0 && hatSchritt[k])
                    return k;
                if (!g->vielleichtOhneWirkung && g->bucht != 0)
                    break;
            }
        }
        return m_von.front();
    }

    // The steps out of each node, in the order that breaks ties. Each node has a run of
    // places, one for each step out of it (one where there is none), and is named by its
    // first place for the walk: there lie both the node's next unused step and, for a node
    // with one step out as most have, that step itself, so a step of the walk reads one
    // place in memory, not a node and then its step.
    void kantenOrdnen()
    {
        // The excess of each node is not needed any more: its memory, touched already, holds
        // the first places (fresh memory costs about as much as the walk itself).
        m_anfang.swap(m_ueberschuss);
        std::vector<int>& anfang = m_anfang;
        anfang.assign(m_werte.size(), 0);
        for (const int v : m_von)
            ++anfang[v];
        int summe = 0;
        for (int& a : anfang) {
            const int schritte = a;
            a = summe;
            summe += std::max(schritte, 1);
        }
        m_plaetzeDesGangs.resize(summe);
        for (const int a : anfang) {
            m_plaetzeDesGangs[a].naechste = a;
            m_plaetzeDesGangs[a].ende = a;
        }
        for (qsizetype e = 0; e < qsizetype(m_von.size()); ++e) {
            const int platz = m_plaetzeDesGangs[anfang[m_von[e]]].ende++;
            m_plaetzeDesGangs[platz].ziel = anfang[m_nach[e]];
            m_plaetzeDesGangs[platz].kante = int(e);
        }
        m_mitEinschub = false;
    }

    // Whether a walk has taken the row's step; kept up only once the first walk left rows.
    bool verbraucht(qsizetype e) const { return m_genommen[e]; }

    void genommenNachtragen(qsizetype ab)
    {
        for (qsizetype k = ab; k < qsizetype(m_folge.size()); ++k)
            m_genommen[m_folge[k]] = 1;
    }

    // Hierholzer's walk from node `von` through every step it can reach, each taken once:
    // follow unused steps until a node has none left, then splice in the rounds found on the
    // way back. Appends the rows in the walk's order.
    void gehe(int von)
    {
        m_stapel.clear();
        m_stapel.reserve(m_von.size() + 1);
        m_folge.reserve(m_von.size());
        m_stapel.push_back({m_anfang[von], -1});
        const qsizetype anfang = m_folge.size();
        while (!m_stapel.empty()) {
            Platz& a = m_plaetzeDesGangs[m_stapel.back().platz];
            while (m_mitEinschub && a.naechste < a.ende &&
                   m_eingeschoben[m_plaetzeDesGangs[a.naechste].kante])
                ++a.naechste;
            if (a.naechste < a.ende) {
                const Platz& schritt = m_plaetzeDesGangs[a.naechste++];
                m_stapel.push_back({schritt.ziel, schritt.kante});
            } else {
                const int e = m_stapel.back().kante;
                m_stapel.pop_back();
                if (e >= 0)
                    m_folge.push_back(e); // backwards, turned round below
            }
        }
        std::reverse(m_folge.begin() + anfang, m_folge.end());
    }

    // The rows the walk from the start does not take. One that ends at a balance the walk
    // passes, and that no other such row leads to, goes right where the walk first stands
    // there: a step of nothing, named as such (a completed payment whose balance did not
    // move), and the walk goes on from where it was. The others go after the walk, each
    // further walk beginning at a break.
    void einschieben(int von, Zeilen zeilen)
    {
        const qsizetype m = zeilen.size();
        m_mitOrdnung = qsizetype(m_folge.size()) != m;
        if (!m_mitOrdnung) // every row on the walk, as in a correct export: the walk is the order
            return;
        m_ordnung.clear();
        m_genommen.assign(m, 0);
        genommenNachtragen(0);
        m_eingeschoben.assign(m, 0);
        const qsizetype knotenzahl = m_werte.size();
        constexpr qsizetype nie = -2;
        m_erstesMal.assign(knotenzahl, nie);
        if (von >= 0)
            m_erstesMal[von] = -1;
        for (qsizetype k = 0; k < qsizetype(m_folge.size()); ++k)
            if (m_erstesMal[m_nach[m_folge[k]]] == nie)
                m_erstesMal[m_nach[m_folge[k]]] = k;
        m_hinein.assign(knotenzahl, 0);
        for (qsizetype e = 0; e < m; ++e)
            if (!verbraucht(e) && m_von[e] != m_nach[e])
                ++m_hinein[m_nach[e]];
        m_einschub.clear();
        for (qsizetype e = 0; e < m; ++e) {
            if (!verbraucht(e) && m_erstesMal[m_nach[e]] != nie && m_hinein[m_von[e]] == 0) {
                m_eingeschoben[e] = true;
                m_mitEinschub = true;
                m_einschub.push_back({m_erstesMal[m_nach[e]], int(e)});
            }
        }
        std::stable_sort(m_einschub.begin(), m_einschub.end(),
                         [](const Einschub& a, const Einschub& b) { return a.nach < b.nach; });
        const qsizetype weg = m_folge.size();
        for (qsizetype e = 0; e < m; ++e) {
            if (!m_eingeschoben[e] && !verbraucht(e)) {
                const qsizetype bisher = m_folge.size();
                gehe(m_von[e]);
                genommenNachtragen(bisher);
            }
        }

        auto einschub = m_einschub.cbegin();
        for (qsizetype k = -1; k < weg; ++k) {
            if (k >= 0)
                m_ordnung.push_back(m_folge[k]);
            for (; einschub != m_einschub.cend() && einschub->nach == k; ++einschub)
                m_ordnung.push_back(einschub->kante);
        }
        m_ordnung.insert(m_ordnung.end(), m_folge.begin() + weg, m_folge.end());
    }

public:
    // The rows of the stretch last ordered, as places in its `zeilen`, in the walk's order.
    const std::vector<int>& ordnung() const { return m_mitOrdnung ? m_ordnung : m_folge; }

private:
    // A step as the walk takes it: the first place of the node it leads to, and its row.
    struct Schritt
    {
        int platz;
        int kante;
    };
    // A place of the walk: a step out of a node (the first place of the node it leads to, and
    // its row) and, at a node's first place, where its unused steps begin and end.
    struct Platz
    {
        int ziel;
        int kante;
        int naechste;
        int ende;
    };
    struct Einschub
    {
        qsizetype nach; // the place in the walk it follows; -1: before the walk's first step
        int kante;
    };

    std::vector<int> m_plaetze;         // the table: node at each place, -1 for none
    std::vector<qint64> m_werte;        // the balance of each node
    std::vector<int> m_von, m_nach;     // each row's step, from node to node
    std::vector<int> m_ueberschuss;     // steps out of a node less steps into it
    std::vector<int> m_anfang;          // each node's first place in m_plaetzeDesGangs
    std::vector<Platz> m_plaetzeDesGangs; // the steps, node by node
    std::vector<Schritt> m_stapel;
    std::vector<int> m_folge;           // the rows of the walks, in order
    std::vector<char> m_genommen;       // rows a walk has taken
    std::vector<int> m_ordnung;         // the walks with the rows put in, where there are such
    bool m_mitOrdnung = false;
    std::vector<qsizetype> m_erstesMal; // where the walk first stands at each node
    std::vector<char> m_eingeschoben;   // rows put in as a step of nothing
    bool m_mitEinschub = false;
    std::vector<int> m_hinein; // steps not taken into each node
    std::vector<Einschub> m_einschub;
};

// One walk through the rows in time order, with the balance reached so far.
class Guthabenkette::Gang
{
public:
    Gang(Ergebnis& ergebnis, bool gebuehrenOhneVorzeichen)
        : m_ergebnis(ergebnis), m_ohneVorzeichen(gebuehrenOhneVorzeichen)
    {
    }

    // The earliest stretch, with the rows of the next one, which tell where it must end.
    void beginne(Strecke::Zeilen zeilen, Strecke::Zeilen danach)
    {
        m_stand = m_strecke.ordne(zeilen, std::nullopt, danach);
        const Glied& erster = *zeilen[m_strecke.ordnung().front()];
        m_ergebnis.zuGross = erster.bucht != 0 && !differenz(erster.nachher, erster.bucht);
        m_ergebnis.anfang = m_ergebnis.zuGross ? 0 : m_stand;
        pruefeInOrdnung(zeilen);
    }

    void folge(const Glied& g) { pruefe(g); }

    // The rows of a stretch that time leaves unordered, after the balance reached so far.
    void folge(Strecke::Zeilen zeilen)
    {
        m_strecke.ordne(zeilen, m_stand, {});
        pruefeInOrdnung(zeilen);
    }

    qint64 stand() const { return m_stand; }

private:
    // The rows of a stretch in the walk's order, which jumps through the file: each row is
    // asked for some rows ahead, so that its reading overlaps with the rows in between.
    void pruefeInOrdnung(Strecke::Zeilen zeilen)
    {
        constexpr qsizetype vorlauf = 8;
        const std::vector<int>& ordnung = m_strecke.ordnung();
        const qsizetype m = ordnung.size();
        for (qsizetype k = 0; k < m; ++k) {
            if (k + vorlauf < m)
                __builtin_prefetch(zeilen[ordnung[k + vorlauf]]);
            pruefe(*zeilen[ordnung[k]]);
        }
    }

    void pruefe(const Glied& g)
    {
        const bool gebuehrWiderspricht =
            m_ohneVorzeichen ? g.widersprichtOhneVorzeichen : g.gebuehrWidersprichtNetto;
        if (differenz(g.nachher, m_stand) != g.bucht) {
            if (g.vielleichtOhneWirkung && g.nachher == m_stand)
                m_ergebnis.ohneWirkung.append(g.index);
            else
                m_ergebnis.brueche.append({g.index, g.bucht, differenz(g.nachher, m_stand),
                                           gebuehrWiderspricht, g.mehrdeutig});
        } else if (gebuehrWiderspricht) {
            m_ergebnis.brueche.append({g.index, g.bucht, g.bucht, true, false});
        }
        m_stand = g.nachher;
    }

    Ergebnis& m_ergebnis;
    const bool m_ohneVorzeichen;
    qint64 m_stand = 0;
    Strecke m_strecke;
};

Guthabenkette::Ergebnis Guthabenkette::pruefe(bool gebuehrenOhneVorzeichen) const
{
    Ergebnis ergebnis;
    if (m_glieder.isEmpty())
        return ergebnis;

    // In time order; ties in the file's order, backwards in a file listing the newest first.
    std::vector<const Glied*> folge;
    folge.reserve(m_glieder.size());
    for (const Glied& g : m_glieder)
        folge.push_back(&g);
    if (m_glieder.first().zeitpunkt > m_glieder.last().zeitpunkt)
        std::reverse(folge.begin(), folge.end());
    const auto frueher = [](const Glied* a, const Glied* b) { return a->zeitpunkt < b->zeitpunkt; };
    if (!std::is_sorted(folge.cbegin(), folge.cend(), frueher))
        std::stable_sort(folge.begin(), folge.end(), frueher);

    const auto streckenende = [&folge](qsizetype von) {
        qsizetype bis = von + 1;
        while (bis < qsizetype(folge.size()) && folge[bis]->zeitpunkt == folge[von]->zeitpunkt)
            ++bis;
        return bis;
    };
    const auto zeilen = [&folge](qsizetype von, qsizetype bis) {
        return Strecke::Zeilen(folge.data() + von, bis - von);
    };

    Gang gang(ergebnis, gebuehrenOhneVorzeichen);
    qsizetype von = 0;
    qsizetype bis = streckenende(0);
    gang.beginne(zeilen(0, bis),
                 zeilen(bis, bis < qsizetype(folge.size()) ? streckenende(bis) : bis));
    for (von = bis; von < qsizetype(folge.size()); von = bis) {
        bis = streckenende(von);
        if (bis - von == 1) // the common case: a second of its own
            gang.folge(*folge[von]);
        else
            gang.folge(zeilen(von, bis));
    }
    ergebnis.schluss = gang.stand();
    std::sort(ergebnis.brueche.begin(), ergebnis.brueche.end(),
              [](const Kettenbruch& a, const Kettenbruch& b) { return a.index < b.index; });
    std::sort(ergebnis.ohneWirkung.begin(), ergebnis.ohneWirkung.end());
    return ergebnis;
}
