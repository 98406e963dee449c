import { Launcher } from './Launcher';
import { mountPage } from './mount';

mountPage(<Launcher />);
