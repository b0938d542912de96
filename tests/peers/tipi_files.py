#!/usr/bin/python3
"""Writes the four files of the TIPI/NCM download into a folder, at a realistic size and in
the publisher's encoding (Windows-1252, CRLF):

  LISTA_NCM.csv    "NCM;DESCRICAO", then one line per code: 4-digit sections and 8-digit items,
                   codes written with dots ("6403.99.90"), descriptions with accents and quotes
  ncm_un_trib.csv  no header: NCM;unit;unit description (some with dots in the code)
  GRUPO_TIPI.CSV, TIPI.CSV  small companions the program keeps but does not import

usage: tipi_files.py <folder> [--sections N] [--items-per-section M] [--units K]
Defaults give 15,000 list lines and 3,000 tax-unit lines. The output is the same on every run.
"""
import argparse
import os
import sys

WORDS = ["Calçados", "couro natural", "sola de borracha", "biqueira protetora", "tecido", "palmilha",
         "cabedal", "plástico", "\"tipo esporte\"", "botas", "sandálias", "chinelos", "partes de calçados",
         "saltos", "solados", "para segurança", "impermeáveis", "de uso doméstico"]


def description(n, words):
    return " ".join(WORDS[(n * 7 + k * 3) % len(WORDS)] for k in range(words))


def section_code(s):
    return "%02d%02d" % (1 + s // 50, 1 + s % 50)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--sections", type=int, default=500)
    parser.add_argument("--items-per-section", type=int, default=29)
    parser.add_argument("--units", type=int, default=3000)
    args = parser.parse_args()
    os.makedirs(args.folder, exist_ok=True)

    lines = ["NCM;DESCRICAO"]
    items = []
    for s in range(args.sections):
        section = section_code(s)
        lines.append("%s;%s - seção %d" % (section, description(s, 4).capitalize(), s))
        for i in range(args.items_per_section):
            code = "%s%02d%02d" % (section, 10 + i // 9, 10 * (i % 9))
            items.append(code)
            lines.append("%s.%s.%s;-- %s (item %d)" % (code[:4], code[4:6], code[6:], description(s + i, 6), i))
    with open(os.path.join(args.folder, "LISTA_NCM.csv"), "w", encoding="cp1252", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")

    units = ["UN", "PAR", "KG", "M2", "DZ"]
    names = ["Unidade", "Par", "Quilograma", "Metro quadrado", "Dúzia"]
    rows = []
    for n in range(min(args.units, len(items))):
        code = items[n * len(items) // max(1, args.units)]
        shown = code if n % 2 else "%s.%s.%s" % (code[:4], code[4:6], code[6:])
        rows.append("%s;%s;%s" % (shown, units[n % 5], names[n % 5]))
    with open(os.path.join(args.folder, "ncm_un_trib.csv"), "w", encoding="cp1252", newline="\r\n") as f:
        f.write("\n".join(rows) + "\n")

    with open(os.path.join(args.folder, "GRUPO_TIPI.CSV"), "w", encoding="cp1252", newline="\r\n") as f:
        f.write("GRUPO;DESCRICAO\n" + "\n".join("%02d;Capítulo %d" % (c, c) for c in range(1, 11)) + "\n")
    with open(os.path.join(args.folder, "TIPI.CSV"), "w", encoding="cp1252", newline="\r\n") as f:
        f.write("NCM;ALIQUOTA\n" + "\n".join("%s;%d" % (c, (i % 4) * 5) for i, c in enumerate(items[:2000])) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
