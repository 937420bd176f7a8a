/** The ladder's wiring of the window's order-book store: its stake starts at the layout's first. */
import { setInitialSelectedSize } from '@market/bookStore';
import { readLadderLayout } from './layout/ladderLayout';

setInitialSelectedSize(() => readLadderLayout().stakes[0]);
