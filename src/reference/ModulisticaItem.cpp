/*
 * Holds the fixed catalogue of official forms as literal data; each call builds a fresh list.
 */
#include "reference/ModulisticaItem.h"

QList<ModulisticaItem> ModulisticaItem::allItems()
{
    // The order here is the order on screen. Each entry gives title, purpose and PDF file name in
    // the order initWithProperties takes them, so swapping two arguments would show a file name as
    // a description without any error.
    return {
        initWithProperties("Modulo TT 2119", "Domanda per operazioni relative ai veicoli a motore e loro rimorchi", "TT2119.pdf"),
        initWithProperties("Modulo TT 2120", "Autocertificazione (da allegare al modulo TT 2119)", "TT2120.pdf"),
        initWithProperties("Modulo TT 2112", "Domanda per il rilascio della patente di guida", "TT2112.pdf"),
        initWithProperties("Modulo TT 2100", "Richiesta revisione del veicolo a motore", "TT2100.pdf"),
        initWithProperties("Modulo TT 746", "Domanda di ammissione all'esame di revisione della patente", "TT746.pdf"),
        initWithProperties("Modulo TT 746 C", "Abilitazione professionale", "TT746C.pdf"),
        initWithProperties("Modulo DTT 953I", "Rinnovo della patente di guida", "DTT953I.pdf"),
        initWithProperties("Modulo DTT 954I", "Cambio di residenza", "DTT954I.pdf"),
        initWithProperties("Modulo DTT PPC", "Permesso Provvisorio Circolazione", "PPC.pdf"),
        initWithProperties("Modulo DTT PPG", "Permesso Provvisorio Guida", "PPG.pdf"),
        initWithProperties("Modulo TT2118", "Domanda per Operazioni Relative ai Ciclomotori", "TT2118.pdf"),
    };
}
